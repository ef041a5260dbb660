#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a packager and a desktop see: the
# layout, the desktop entry and AppStream data through their validators, the Debian package's
# fields and contents, and the installed program answering --version without a display. With sync
# off the program loads neither the network library nor the keyring's; its sync module does.
set -euo pipefail

BUILD=${1:?usage: $0 BUILD-FOLDER}
WORK=$(mktemp -d /tmp/vantle-install.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$WORK/prefix
cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "cmake --install"; }

# Exactly these files, nothing more.
expected=(bin/qx-vantle lib/qx-vantle/qx-vantle-sync.so share/applications/qx-vantle.desktop
          share/metainfo/org.qxvantle.QxVantle.metainfo.xml share/man/man1/qx-vantle.1.gz
          share/qx-vantle/Vantle.hlp share/icons/hicolor/scalable/apps/qx-vantle.svg
          share/bash-completion/completions/qx-vantle)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/qx-vantle.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "installed files differ from the expected layout (< expected, > installed)"

[ -x "$prefix/bin/qx-vantle" ] || fail "the program is not executable"
for size in "${sizes[@]}"; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/qx-vantle.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size} px icon: $(file "$prefix/share/icons/hicolor/${size}x${size}/apps/qx-vantle.png")"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/qx-vantle.svg" || fail "the scalable icon is no SVG"
cmp -s "$prefix/share/qx-vantle/Vantle.hlp" "$(dirname "$0")/../../resources/help/Vantle.hlp" ||
  fail "the help file differs from the source"

desktop-file-validate "$prefix/share/applications/qx-vantle.desktop" >"$WORK/dfv.log" 2>&1 ||
  { cat "$WORK/dfv.log"; fail "desktop-file-validate"; }
grep -q "error" "$WORK/dfv.log" && { cat "$WORK/dfv.log"; fail "desktop-file-validate reports errors"; }
appstreamcli validate --no-net "$prefix/share/metainfo/org.qxvantle.QxVantle.metainfo.xml" ||
  fail "appstreamcli validate"
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/qx-vantle.1.gz" 2>&1 >/dev/null | grep . && fail "the man page has warnings"
  # Read whole before it is searched: under pipefail a reader that stops early fails the writer.
  page=$(MANWIDTH=200 man -l "$prefix/share/man/man1/qx-vantle.1.gz" 2>/dev/null)
  grep -q -- "--data-dir" <<<"$page" ||
    fail "the compressed man page does not read as the program's page"
fi

# Headless, with no display at all: --version needs none.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$prefix/bin/qx-vantle" --version)
[ "$version" = "qx-vantle 2.0.0" ] || fail "--version printed: $version"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qx-vantle" --version)
[ "$version" = "qx-vantle 2.0.0" ] || fail "--version without any platform printed: $version"
status=0
env -u DISPLAY QT_QPA_PLATFORM=offscreen "$prefix/bin/qx-vantle" --no-such-option 2>"$WORK/err" || status=$?
[ "$status" -ne 0 ] && grep -q "Unknown option 'no-such-option'" "$WORK/err" ||
  fail "an unknown option ended with $status: $(cat "$WORK/err")"

# The subcommands need no display either, and their completion loads into bash.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qx-vantle" --data-dir "$WORK/data" \
  add 9.30 "Stand-up" --date 2026-12-24 || fail "add without a display"
listed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qx-vantle" --data-dir "$WORK/data" list 2026-12-24)
grep -q "09:30  dated    Stand-up" <<<"$listed" || fail "list without a display printed: $listed"
# The program needs no network or keyring library to start; the sync module, beside it in the
# private library folder, brings them, and `sync` loads it.
# needs_none FILE: none of those among the libraries FILE loads, directly or through others.
needs_none() {
  local found
  found=$(ldd "$1" | grep -E 'libQt6Network|libqt6keychain|libgssapi|libkrb5|libproxy' || true)
  [ -z "$found" ] || fail "$1 loads at start: $found"
}
needs_none "$BUILD/bin/qx-vantle"
needs_none "$prefix/bin/qx-vantle"
# Read whole first, as above: grep -q stops at the first match and ldd, still writing, fails.
module_libraries=$(ldd "$prefix/lib/qx-vantle/qx-vantle-sync.so")
grep -q libQt6Network <<<"$module_libraries" || fail "the sync module does not use the network library"
# sync_answers PROGRAM PATTERN [ARGUMENT...]: sync with no account set up and nothing on
# standard input ends with status 1 and PATTERN on standard error.
sync_answers() {
  local program=$1 pattern=$2 status=0
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$WORK/config" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$program" --data-dir "$WORK/data" sync "$@" \
    <<<"not a real password" 2>"$WORK/err" >/dev/null || status=$?
  [ "$status" -eq 1 ] && grep -q -- "$pattern" "$WORK/err" ||
    fail "$program sync $* ended with $status: $(cat "$WORK/err")"
}
sync_answers "$prefix/bin/qx-vantle" "no calendar is set up"
# The module's CalDAV client at work: no server listens on port 1.
sync_answers "$prefix/bin/qx-vantle" "No connection to 127.0.0.1" --server http://127.0.0.1:1/ --user ann
bash -c 'source "$1" && complete -p qx-vantle' _ "$prefix/share/bash-completion/completions/qx-vantle" >/dev/null ||
  fail "the bash completion does not load"

# The Debian package.
arch=$(dpkg --print-architecture)
(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; fail "cpack -G DEB"; }
deb=$WORK/deb/qx-vantle_2.0.0_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$WORK/deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qx-vantle ] || fail "Package: $(field Package)"
[ "$(field Version)" = 2.0.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
head -n1 <<<"$description" | grep -q "reminders" || fail "Description: $description"
[ "$(wc -l <<<"$description")" -gt 2 ] || fail "the Description has no long text"
[ "$(sed -n 2p <<<"$description" | sed "s/^ *//")" != "$(head -n1 <<<"$description")" ] || fail "the summary repeats in the long text"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6network6 libqt6keychain1 libsecret-1-0; do
  grep -q "$lib" <<<"$(field Depends)" || fail "Depends lacks $lib: $(field Depends)"
done
for recommended in qt6-wayland libcanberra0 sound-theme-freedesktop; do
  grep -qw "$recommended" <<<"$(field Recommends)" || fail "Recommends lacks $recommended: $(field Recommends)"
done
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I"

dpkg-deb -c "$deb" | awk '{print $6}' >"$WORK/contents"
for path in "${expected[@]}"; do
  grep -qx "./usr/$path" "$WORK/contents" || fail "the package lacks /usr/$path"
done
grep -v '^\./usr/' "$WORK/contents" | grep -vx './' && fail "the package installs outside /usr"
dpkg-deb -c "$deb" | grep ' ./usr/bin/qx-vantle$' | grep -q '^-rwxr-xr-x root/root' ||
  fail "the program's mode or owner: $(dpkg-deb -c "$deb" | grep bin/qx-vantle)"

# The package's program, unpacked elsewhere, is an installed copy too.
dpkg-deb -x "$deb" "$WORK/unpacked"
version=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen "$WORK/unpacked/usr/bin/qx-vantle" --version)
[ "$version" = "qx-vantle 2.0.0" ] || fail "the packaged program printed: $version"
needs_none "$WORK/unpacked/usr/bin/qx-vantle"
sync_answers "$WORK/unpacked/usr/bin/qx-vantle" "no calendar is set up"
echo PASS
