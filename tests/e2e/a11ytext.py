#!/usr/bin/python3
"""Prints the text of every text box of the running program, read through the accessibility bus.

  a11ytext.py APP_NAME
"""
import sys

import pyatspi


def walk(node, out):
    try:
        if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PARAGRAPH):
            text = node.queryText()
            out.append(text.getText(0, text.characterCount))
    except NotImplementedError:
        pass
    for child in node:
        if child is not None:
            walk(child, out)


def main(name):
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for app in desktop:
        if app is not None and app.name == name:
            walk(app, out)
    if not out:
        sys.exit(1)
    print("\n----\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
