#!/usr/bin/python3
# Reads what the program shows through its accessibility interface, for the end-to-end tests.
#   uitext.py texts  TITLE   names and texts of what a shown window holds, one a line
#   uitext.py rows   TITLE   the rows of the window's day list (the table "Items"), cells joined by " | "
#   uitext.py topline TITLE  the line at the top of the window's text view
#   uitext.py fields TITLE   each text field and button of the window: "role<TAB>name"
#   uitext.py spoken TITLE   each combo box and text field as a screen reader names it: "role<TAB>
#                            the name of the labels it is labelled by, else its own<TAB>its text"
#   uitext.py focused        the focused object: "role<TAB>name<TAB>x,y,w,h"
#   uitext.py selected       the selected table cell (the calendar's day): as focused
# A window is chosen by its exact title among the program's shown windows; "*" takes every
# shown window. Exits 1 when there is none, or no such object (the caller waits and asks again).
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
        # The day list, read as the table it is (the month calendar is a table of days too).
        if node.getRole() != pyatspi.ROLE_TABLE or node.name != "Items":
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


def fields(tops):
    for node in walk(tops[0]):
        if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PUSH_BUTTON,
                              pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX):
            print(f"{node.getRoleName()}\t{node.name}")


def spoken(tops):
    for node in walk(tops[0]):
        if node.getRole() not in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) \
                or not shown(node):
            continue
        labels = [target.name for relation in node.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets())) if target]
        # Where a label names it, Qt's name for a combo box is its current text, read as its value.
        name = " ".join(labels) if labels else node.name
        text = text_of(node)
        if text is None and labels:
            text = node.name
        print(f"{node.getRoleName()}\t{name}\t{text or ''}")


def placed(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        place = f"{box.x},{box.y},{box.width},{box.height}"
    except NotImplementedError:
        place = ""
    print(f"{node.getRoleName()}\t{node.name}\t{place}")


def focused(tops):
    # A focused table holds its focused cell: the innermost focused object is the one read.
    found = [node for top in tops for node in walk(top) if node.getState().contains(pyatspi.STATE_FOCUSED)]
    if not found:
        sys.exit(1)
    placed(found[-1])


def selected(tops):
    for node in (node for top in tops for node in walk(top)):
        if node.getRole() == pyatspi.ROLE_TABLE_CELL and node.getState().contains(pyatspi.STATE_SELECTED) \
                and node.parent is not None and node.parent.name == "Calendar":
            placed(node)
            return
    sys.exit(1)


def main():
    by_title = {"texts": texts, "rows": rows, "topline": topline, "fields": fields, "spoken": spoken}
    anywhere = {"focused": focused, "selected": selected}
    if len(sys.argv) == 3 and sys.argv[1] in by_title:
        command, title = by_title[sys.argv[1]], sys.argv[2]
    elif len(sys.argv) == 2 and sys.argv[1] in anywhere:
        command, title = anywhere[sys.argv[1]], "*"
    else:
        sys.exit("usage: uitext.py texts|rows|topline|fields|spoken TITLE, or uitext.py focused|selected")
    tops = windows(title)
    if not tops:
        sys.exit(1)
    command(tops)


main()
