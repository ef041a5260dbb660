#!/usr/bin/python3
# Reads the running program as a screen reader does, through AT-SPI.
#   atspi_query.py focused              the focused object: "role<TAB>name<TAB>x,y,w,h"
#   atspi_query.py fields WINDOW-TITLE  each text field and button of that window: "role<TAB>name"
#   atspi_query.py selected             the calendar's selected day: "role<TAB>name<TAB>x,y,w,h"
#   atspi_query.py alert                the alert: "role<TAB>name<TAB>description", if one is shown
# Exits 1 when the program or the object is not found.
import sys

import pyatspi

PROGRAM = "qx-vantle"


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == PROGRAM:
            return app
    return None


def walk(node, depth=0):
    # Qt's trees are shallow; the bound only guards against a cycle in a broken tree.
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) or states.contains(pyatspi.STATE_VISIBLE)


def extents(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return f"{box.x},{box.y},{box.width},{box.height}"
    except NotImplementedError:
        return ""


def focused(app):
    # A focused table holds its focused cell: the innermost focused object is the one read.
    found = None
    for node in walk(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            found = node
    return found


def main(argv):
    app = program()
    if app is None:
        return 1
    if argv[1] == "focused":
        node = focused(app)
        if node is None:
            return 1
        print(f"{node.getRoleName()}\t{node.name}\t{extents(node)}")
        return 0
    if argv[1] == "selected":
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_TABLE_CELL and node.getState().contains(pyatspi.STATE_SELECTED):
                print(f"{node.getRoleName()}\t{node.name}\t{extents(node)}")
                return 0
        return 1
    if argv[1] == "fields":
        for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
            if window is None or window.name != argv[2] or not showing(window):
                continue
            for node in walk(window):
                if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PUSH_BUTTON,
                                      pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX):
                    print(f"{node.getRoleName()}\t{node.name}")
            return 0
        return 1
    if argv[1] == "alert":
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_ALERT and showing(node):
                print(f"{node.getRoleName()}\t{node.name}\t{node.description}")
                return 0
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
