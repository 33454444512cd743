#!/usr/bin/python3
"""Finds a control of a running program by its role and accessible name (AT-SPI), the way a
screen reader user reaches it, without walking what a measure must not wait on.

  atspi_find.py [options] ROLE NAME
  atspi_find.py --menu NAME

Prints the centre of the first showing object found ("X Y", for xdotool); with --focus gives it
the keyboard focus instead (a control scrolled out of sight can still take keys), with --reveal
scrolls the area it lies in until it is in the middle of the view, as a drag of the area's scroll
bar does, and with --exists only tells by the exit status whether it is there. Exit 1 when nothing
matches within --seconds.

  --app NAME        the application (default Quorvane)
  --frame NAME      only inside the window of that title (default: every window)
  --row LIST/ROW    enter the row named ROW of the list named LIST; rows of other lists are never
                    entered nor named, as a row's name may be its whole text (megabytes)
  --prefix          NAME is the start of the name, not all of it
  --last            look from the end, and in a container of many children only at its last ones
  --any             showing or not
  --seconds N       wait this long for it (default 30; 0: look once)

--menu walks the open popup menu with Down until its item whose name holds NAME has the focus,
and leaves it there for the caller to press Return: popup menus are outside the tree, their focus
events are not.

Each look is a walk of the windows over the accessibility bus, answered by the program's own GUI
thread: run it before a measure starts, not during one. ROLE is an AT-SPI role name ("push button",
"radio button", "page tab", "label", "frame", "text", "list item"). Needs python3-pyatspi and an
accessibility bus (bench/tools/peer_session.sh with accessibility=1 starts one).
"""
import argparse
import sys
import time

import pyatspi

MANY = 500  # a container with more children is a long list: only its ends are looked at
ENDS = 60


def walk(node, want, opts, inList=False, depth=0):
    if depth > 40:
        return None
    try:
        role = node.getRoleName()
    except Exception:
        return None
    if role == "frame" and opts.frame is not None and (node.name or "") != opts.frame:
        return None
    found = match(node, role, want, opts)
    if found:
        return found
    if role == "list item" and not (inList and (node.name or "") == opts.row[1]):
        return None
    if role == "list":
        inList = bool(opts.row) and (node.name or "") == opts.row[0]
    try:
        count = node.childCount
    except Exception:
        return None
    indexes = range(count)
    if count > MANY:
        indexes = range(count - ENDS, count) if opts.last else range(ENDS)
    if opts.last:
        indexes = reversed(indexes)
    for i in indexes:
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        found = walk(child, want, opts, inList, depth + 1)
        if found:
            return found
    return None


def match(node, role, want, opts):
    if role != want[0]:
        return None
    # Only what has the role asked for is named: a row's name may be its whole text.
    name = node.name or ""
    if not (name.startswith(want[1]) if opts.prefix else name == want[1]):
        return None
    if not opts.any:
        try:
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                return None
        except Exception:
            return None
    return node


def reveal(node):
    """Moves the vertical scroll bar of the nearest scrolling ancestor so that `node` is in the
    middle of the view; the bar counts in pixels, as a scroll area's does."""
    y = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[1]
    parent = node.parent
    while parent is not None:
        bar = verticalBar(parent, 2)
        if bar is not None:
            by, bh = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[1::2]
            value = bar.queryValue()
            wanted = value.currentValue + (y - (by + bh // 2))
            value.currentValue = max(value.minimumValue, min(value.maximumValue, wanted))
            return True
        parent = parent.parent
    return False


def verticalBar(node, depth):
    """A showing vertical scroll bar among the children of `node` (or theirs, to `depth`)."""
    for i in range(min(node.childCount, MANY)):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() == "scroll bar":
            w, h = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2:]
            if h > w and child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        elif depth > 1 and child.getRoleName() == "filler":
            bar = verticalBar(child, depth - 1)
            if bar is not None:
                return bar
    return None


def focusMenuItem(name, seconds):
    import subprocess
    from gi.repository import GLib

    focused = []

    def onFocus(event):
        try:
            if event.detail1 == 1:
                focused.append(event.source.name or "")
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(onFocus, "object:state-changed:focused")
    context = GLib.MainContext.default()
    seen = []
    for _ in range(40):
        subprocess.run(["xdotool", "key", "Down"], check=False)
        end = time.time() + seconds
        while time.time() < end and not focused:
            while context.iteration(False):
                pass
            time.sleep(0.02)
        if not focused:
            continue
        current = focused[-1]
        focused.clear()
        if name.lower() in current.lower():
            return 0
        if seen and current == seen[0] and len(seen) > 1:
            break  # round the menu once: it has no such item
        seen.append(current)
    print("the open menu has no item named like '%s'; it has: %s" % (name, " | ".join(seen)), file=sys.stderr)
    return 1


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and (app.name or "") == name:
                return app
        except Exception:
            continue
    return None


def main():
    parser = argparse.ArgumentParser(add_help=True)
    parser.add_argument("role", nargs="?")
    parser.add_argument("name", nargs="?")
    parser.add_argument("--menu")
    parser.add_argument("--app", default="Quorvane")
    parser.add_argument("--frame")
    parser.add_argument("--row")
    parser.add_argument("--prefix", action="store_true")
    parser.add_argument("--last", action="store_true")
    parser.add_argument("--any", action="store_true")
    parser.add_argument("--focus", action="store_true")
    parser.add_argument("--exists", action="store_true")
    parser.add_argument("--reveal", action="store_true")
    parser.add_argument("--seconds", type=float, default=30)
    opts = parser.parse_args()
    if opts.menu:
        return focusMenuItem(opts.menu, min(opts.seconds, 5))
    if opts.role is None or opts.name is None:
        parser.error("ROLE and NAME are needed")
    opts.row = opts.row.split("/", 1) if opts.row else None

    end = time.time() + opts.seconds
    while True:
        app = application(opts.app)
        found = walk(app, (opts.role, opts.name), opts) if app is not None else None
        if found is not None:
            break
        if time.time() >= end:
            return 1
        time.sleep(0.3)
    if opts.exists:
        return 0
    if opts.reveal:
        return 0 if reveal(found) else 1
    if opts.focus:
        return 0 if found.queryComponent().grabFocus() else 1
    x, y, w, h = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(x + w // 2, y + h // 2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
