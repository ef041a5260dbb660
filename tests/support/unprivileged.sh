#!/usr/bin/env bash
# Runs a test program as a user whom file permissions bind: as root (CI), as nobody, from a
# copy in a folder of nobody's own; as anyone else, as they are. Fails, never skips, when root
# cannot drop its privileges.
#   unprivileged.sh <test program> [test functions...]
set -euo pipefail

program=${1:?usage: $0 <test program> [test functions...]}
shift

if [ "$(id -u)" -ne 0 ]; then
  exec "$program" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v setpriv >/dev/null || fail "setpriv is missing (Debian package util-linux)"
id nobody >/dev/null 2>&1 || fail "there is no user nobody"
getent group nogroup >/dev/null || fail "there is no group nogroup"

home=$(mktemp -d /tmp/vantle-unprivileged.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/tmp" "$home/runtime"
# A copy, so that the folders above the build need not be open to nobody.
cp "$program" "$home/"
chown -R nobody:nogroup "$home"
chmod 700 "$home/runtime"

as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
[ "$(as_nobody id -u)" = "$(id -u nobody)" ] || fail "setpriv did not drop to nobody"
! as_nobody test -w /etc || fail "nobody can still write where only root may"

cd "$home"
as_nobody env HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" \
  XDG_CONFIG_HOME="$home/config" "$home/$(basename "$program")" "$@"
