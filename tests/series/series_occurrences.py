#!/usr/bin/env python3
"""Expands repeating items with the icalendar and dateutil packages, independent of libical, and
prints each occurrence that starts between two local days (inclusive) with the moments it
reminds at, in this machine's local time (TZ):
"UID<TAB>START<TAB>REMINDER,REMINDER..." with times as YYYY-MM-DDTHH:MM+hhmm.

Reads RRULE and EXRULE (UNTIL taken in the start's zone), RDATE, EXDATE, RECURRENCE-ID
overrides (moved; STATUS:CANCELLED skipped) and VALARM triggers relative to the start, whose days
count on the calendar and hours, minutes and seconds on the clock. An event without a reminder
reminds at its start. The start always counts as an occurrence.

usage: series_occurrences.py FILE... FIRST LAST   (dates as YYYY-MM-DD)
"""
import datetime
import re
import sys

import icalendar
from dateutil import rrule

TRIGGER = re.compile(r'^([+-]?)P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$')


def text(when):
    return when.astimezone().strftime('%Y-%m-%dT%H:%M%z')


def values(event, name):
    prop = event.get(name)
    if prop is None:
        return []
    return prop if isinstance(prop, list) else [prop]


class Series:
    def __init__(self, events):
        masters = [e for e in events if 'RECURRENCE-ID' not in e]
        if len(masters) != 1:
            sys.exit('not one series event')
        self.master = masters[0]
        start = self.master.decoded('DTSTART')
        self.zone = start.tzinfo
        self.start = self.wall(start)
        self.uid = str(self.master['UID'])
        self.message = str(self.master.get('SUMMARY', ''))
        self.overrides = {}
        for event in events:
            if 'RECURRENCE-ID' in event:
                self.overrides[self.wall(event.decoded('RECURRENCE-ID'))] = event

    def wall(self, when):
        """A date-time in the series' own clock, without a zone."""
        if not isinstance(when, datetime.datetime):
            when = datetime.datetime.combine(when, self.start.time())
        if when.tzinfo is None:
            return when
        if self.zone is None:
            return when.astimezone().replace(tzinfo=None)
        return when.astimezone(self.zone).replace(tzinfo=None)

    def aware(self, wall):
        if self.zone is None:
            return wall.astimezone()
        if hasattr(self.zone, 'localize'):
            return self.zone.localize(wall)
        return wall.replace(tzinfo=self.zone)

    def rule(self, prop):
        ical = prop.to_ical().decode()
        until = None
        match = re.search(r'UNTIL=([0-9TZ]+)', ical)
        if match:
            value = match.group(1)
            if len(value) == 8:
                until = datetime.datetime.strptime(value, '%Y%m%d').replace(hour=23, minute=59, second=59)
            elif value.endswith('Z'):
                until = self.wall(datetime.datetime.strptime(value, '%Y%m%dT%H%M%SZ').replace(tzinfo=datetime.timezone.utc))
            else:
                until = datetime.datetime.strptime(value, '%Y%m%dT%H%M%S')
            ical = re.sub(r';?UNTIL=[0-9TZ]+', '', ical).lstrip(';')
        result = rrule.rrulestr(ical, dtstart=self.start)
        return result.replace(until=until) if until else result

    def alarms(self, event):
        found = []
        for alarm in event.walk('VALARM'):
            if 'TRIGGER' not in alarm:
                continue
            match = TRIGGER.match(alarm['TRIGGER'].to_ical().decode())
            if not match:
                continue  # a fixed moment: no one occurrence's
            sign = 1 if match.group(1) == '-' else -1
            weeks, days, hours, minutes, seconds = (int(g or 0) for g in match.groups()[1:])
            found.append((sign * (weeks * 7 + days), sign * (hours * 3600 + minutes * 60 + seconds)))
        return found or [(0, 0)]

    def reminders(self, wall, alarms):
        moments = {self.aware(wall - datetime.timedelta(days=days)) - datetime.timedelta(seconds=seconds)
                   for days, seconds in alarms}
        return [text(m) for m in sorted(moments)]

    def occurrences(self, first, last):
        rules = rrule.rruleset()
        for prop in values(self.master, 'RRULE'):
            rules.rrule(self.rule(prop))
        for prop in values(self.master, 'EXRULE'):
            rules.exrule(self.rule(prop))
        rules.rdate(self.start)
        for prop in values(self.master, 'RDATE'):
            for date in prop.dts:
                rules.rdate(self.wall(date.dt))
        exdates = set()
        for prop in values(self.master, 'EXDATE'):
            for date in prop.dts:
                exdates.add(self.wall(date.dt))
        low = self.wall(datetime.datetime.combine(first, datetime.time()).astimezone()) - datetime.timedelta(days=2)
        high = self.wall(datetime.datetime.combine(last, datetime.time(23, 59)).astimezone()) + datetime.timedelta(days=2)
        alarms = self.alarms(self.master)
        found = []
        for wall in rules.between(low, high, inc=True):
            if wall in exdates or wall in self.overrides:
                continue
            found.append((self.aware(wall), self.reminders(wall, alarms)))
        for rid, event in self.overrides.items():
            if rid in exdates or str(event.get('STATUS', '')).upper() == 'CANCELLED':
                continue
            wall = self.wall(event.decoded('DTSTART'))
            found.append((self.aware(wall), self.reminders(wall, self.alarms(event))))
        return [(start, reminders) for start, reminders in found
                if first <= start.astimezone().date() <= last]


def main():
    *paths, first, last = sys.argv[1:]
    first = datetime.date.fromisoformat(first)
    last = datetime.date.fromisoformat(last)
    lines = []
    for path in paths:
        with open(path, 'rb') as f:
            calendar = icalendar.Calendar.from_ical(f.read())
        series = Series(calendar.walk('VEVENT'))
        for start, reminders in series.occurrences(first, last):
            lines.append(f'{series.uid}\t{text(start)}\t{",".join(reminders)}')
    print('\n'.join(sorted(lines)))


if __name__ == '__main__':
    main()
