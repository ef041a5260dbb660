# The export and import subcommands of the real program, with no display: what one data folder
# exports, Python's icalendar reads, and another folder imports as the same items, through a file
# and through a pipe; importing again adds nothing; bad input and bad usage change nothing and
# end with status 1 and 2.
source "$(dirname "$0")/lib.sh"

program=$E2E_PROGRAM
from="$E2E_DIR/from"
to="$E2E_DIR/to"
mkdir -p "$from" "$to"
printf '"08:00","Stand-up"\r\n' >"$from/Mondays.pdt"
printf '"18:45","Thirty-first"\r\n' >"$from/Day_31.pdt"
printf '"07:05","Leap day"\r\n' >"$from/Yly_0229.pdt"
printf '"09:30","Dentist, Dr. Who"\r\n' >"$from/20270315.pdt"

"$program" --data-dir "$from" export "$E2E_DIR/out.ics" || fail "export to a file ended with $?"
events=$(/usr/bin/python3 -c 'import sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
print(len(calendar.walk("VEVENT")))' "$E2E_DIR/out.ics") || fail "Python's icalendar cannot read the export"
[ "$events" = 4 ] || fail "the export holds $events events, not 4"

"$program" --data-dir "$to" import "$E2E_DIR/out.ics" >"$E2E_DIR/import.out" || fail "import ended with $?"
for name in Mondays.pdt Day_31.pdt Yly_0229.pdt 20270315.pdt; do
  cmp -s "$from/$name" "$to/$name" || fail "$name differs after the round trip"
done

# Through standard output and standard input: everything is there already.
"$program" --data-dir "$from" export | "$program" --data-dir "$to" import - >"$E2E_DIR/again.out" ||
  fail "export | import - ended with a failure"
grep -q "Imported 0 item(s); 4 were there already." "$E2E_DIR/again.out" || fail "the second import: $(cat "$E2E_DIR/again.out")"

state() { (cd "$to" && ls -lA --time-style=full-iso && cat ./*); }
before=$(state)
expect_status() {
  local want=$1 status=0
  shift
  "$program" --data-dir "$to" "$@" >"$E2E_DIR/bad.out" 2>"$E2E_DIR/bad.err" || status=$?
  [ "$status" = "$want" ] || fail "$* ended with $status, not $want"
  [ -s "$E2E_DIR/bad.err" ] || fail "$* said nothing on standard error"
  [ "$(state)" = "$before" ] || fail "$* changed the data folder"
}
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Cut\r\nDTSTART:20270104T090000\r\n' >"$E2E_DIR/cut.ics"
head -c 4096 /dev/urandom >"$E2E_DIR/binary.ics"
truncate -s 1G "$E2E_DIR/huge.ics"
expect_status 1 import "$E2E_DIR/cut.ics"
expect_status 1 import "$E2E_DIR/binary.ics"
expect_status 1 import "$E2E_DIR/huge.ics"
expect_status 1 import "$E2E_DIR/no-such-file.ics"
expect_status 2 import
expect_status 2 import "$E2E_DIR/cut.ics" "$E2E_DIR/binary.ics"
expect_status 2 export a.ics b.ics
echo "PASS"
