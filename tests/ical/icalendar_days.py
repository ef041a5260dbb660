#!/usr/bin/env python3
"""Reads a calendar with the icalendar package, independent of libical, and prints every event
as a calendar program would show it between two dates (inclusive): one line per occurrence,
"UID<TAB>YYYY-MM-DD<TAB>HH:MM<TAB>SUMMARY". Checks on the way what each event must hold:
a floating start, a display reminder at the start.

usage: icalendar_days.py FILE FIRST LAST   (dates as YYYY-MM-DD)
"""
import datetime
import sys

import icalendar
from dateutil import rrule


def main():
    path, first, last = sys.argv[1:4]
    first = datetime.datetime.fromisoformat(first)
    last = datetime.datetime.fromisoformat(last).replace(hour=23, minute=59)
    with open(path, 'rb') as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    out = []
    for event in calendar.walk('VEVENT'):
        uid = str(event['UID'])
        start = event.decoded('DTSTART')
        if not isinstance(start, datetime.datetime) or start.tzinfo is not None:
            sys.exit(f'{uid}: the start is not a floating date and time: {start!r}')
        alarms = event.walk('VALARM')
        if len(alarms) != 1 or str(alarms[0]['ACTION']) != 'DISPLAY' \
                or alarms[0].decoded('TRIGGER') != datetime.timedelta(0):
            sys.exit(f'{uid}: no display reminder at the start')
        if 'RRULE' in event:
            rule = event['RRULE'].to_ical().decode()
            days = rrule.rrulestr(rule, dtstart=start).between(first, last, inc=True)
        else:
            days = [start] if first <= start <= last else []
        for day in days:
            out.append(f'{uid}\t{day:%Y-%m-%d}\t{day:%H:%M}\t{event["SUMMARY"]}')
    sys.stdout.write(''.join(line + '\n' for line in sorted(out)))


main()
