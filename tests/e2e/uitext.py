#!/usr/bin/python3
# Reads what the program shows through its accessibility interface, for the end-to-end tests.
#   uitext.py texts  TITLE   names and texts of what a shown window holds, one a line
#   uitext.py rows   TITLE   the rows of the window's list (not the calendar), cells joined by " | "
#   uitext.py topline TITLE  the line at the top of the window's text view
# A window is chosen by its exact title among the program's shown windows; "*" takes every
# shown window. Exits 1 when there is none (the caller waits and asks again).
import sys

import pyatspi

PROGRAM = "qx-vantle"


def shown(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def windows(title):
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != PROGRAM:
            continue
        for top in app:
            if top is not None and title in ("*", top.name) and shown(top):
                found.append(top)
    return found


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def texts(tops):
    for node in (node for top in tops for node in walk(top)):
        if not shown(node):
            continue
        text = text_of(node)
        if node.name:
            print(node.name)
        if text and text != node.name:
            print(text)


def rows(tops):
    for node in walk(tops[0]):
        if node.getRole() not in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE):
            continue
        # The month calendar reads as a table of days too; the list is the other one.
        if node.name == "Calendar":
            continue
        table = node.queryTable()
        for row in range(table.nRows):
            cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
            print(" | ".join(cell.name if cell else "" for cell in cells))
        return
    sys.exit(1)


def topline(tops):
    # The text view is the window's longest text (a read-only view may count as a label).
    views = [(len(text_of(node) or ""), index, node)
             for index, node in enumerate(walk(tops[0])) if shown(node) and text_of(node)]
    if not views:
        sys.exit(1)
    node = max(views)[2]
    text = node.queryText()
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    offset = text.getOffsetAtPoint(extents.x + 8, extents.y + 8, pyatspi.DESKTOP_COORDS)
    if offset < 0:
        sys.exit(1)
    print(text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)[0].strip())


def main():
    commands = {"texts": texts, "rows": rows, "topline": topline}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        sys.exit("usage: uitext.py texts|rows|topline TITLE")
    tops = windows(sys.argv[2])
    if not tops:
        sys.exit(1)
    commands[sys.argv[1]](tops)


main()
