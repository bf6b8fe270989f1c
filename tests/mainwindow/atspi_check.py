#!/usr/bin/env python3
"""What a screen reader finds in the desktop program, read through the
accessibility bus (AT-SPI) with pyatspi.

Usage: atspi_check.py PROGRAM

Starts PROGRAM with settings of its own and the toolkit's accessibility on,
fills both lists from the keyboard (the sample folder, then a scan) and reads
the tree. Where there is no display, no pyatspi or no accessibility bus it
says so and ends with 77, which ctest counts as skipped.
"""
import os
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
RETURN = 0xFF0D  # the X keysym
problems = []


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIPPED)


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        problems.append(what)


def walk(acc, depth=0):
    yield acc
    for i in range(acc.childCount if depth < 12 else 0):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(top, role, name=None):
    return [a for a in walk(top) if a.getRole() == role and (name is None or a.name == name)]


def wait_for(what, probe):
    for _ in range(300):  # a minute at most: a program that never shows fails
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    check(False, what)
    raise SystemExit(1)


def press_key_on(pyatspi, control):
    # From the keyboard: an action would wait for the dialog it opens to close.
    control.queryComponent().grabFocus()
    time.sleep(0.3)
    pyatspi.Registry.generateKeyboardEvent(RETURN, None, pyatspi.KEY_SYM)


def press(pyatspi, top, role, name):
    button = wait_for(name + " shown", lambda: find(top, role, name))[0]
    button.queryAction().doAction(0)


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i).lower() for i in range(action.nActions)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        skip("no display")
    try:
        import pyatspi
    except ImportError:
        skip("pyatspi is not installed")
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:  # no session bus, or no accessibility bus on it
        skip("no accessibility bus: %s" % error)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    with tempfile.TemporaryDirectory() as config:
        env["XDG_CONFIG_HOME"] = config  # a fresh store: the splash shows first
        program = subprocess.Popen([sys.argv[1]], env=env)
        try:
            app = wait_for("the program on the bus", lambda: [
                a for a in desktop if a is not None and a.get_process_id() == program.pid])[0]
            wait_for("the main window", lambda: find(app, pyatspi.ROLE_LIST))
            frames = [app.getChildAtIndex(i).name for i in range(app.childCount)]
            check(frames == ["Hollowmere"], "one window, the splash gone: %s" % frames)
            lists = {a.name: a for a in find(app, pyatspi.ROLE_LIST)}
            check(sorted(lists) == ["Empty Folders", "Folders To Scan For Empty Folders"],
                  "lists named after their columns: %s" % sorted(lists))
            clear = [b.description for b in find(app, pyatspi.ROLE_PUSH_BUTTON, "Clear List")]
            check(len(clear) == 2 and all(clear) and clear[0] != clear[1],
                  "the two Clear List buttons told apart: %s" % clear)

            press_key_on(pyatspi, find(app, pyatspi.ROLE_PUSH_BUTTON, "Load Sample/Example Folders")[0])
            press(pyatspi, app, pyatspi.ROLE_PUSH_BUTTON, "No")  # don't open the file browser
            press_key_on(pyatspi, find(app, pyatspi.ROLE_PUSH_BUTTON, "Start Scanning For Empty Folders ")[0])
            press(pyatspi, app, pyatspi.ROLE_PUSH_BUTTON, "OK")  # "Done."
            roots = lists["Folders To Scan For Empty Folders"]
            results = lists["Empty Folders"]
            wait_for("results of the scan", lambda: results.childCount >= 2)
            root = roots.getChildAtIndex(0)
            check(root.getRole() == pyatspi.ROLE_LIST_ITEM and actions(root) == [],
                  "an entry to scan is a list item without a toggle")
            row = results.getChildAtIndex(0)
            check(row.getRole() == pyatspi.ROLE_CHECK_BOX and row.getState().contains(pyatspi.STATE_CHECKED)
                  and "toggle" in actions(row), "a result is a ticked check box that toggles")
            row.queryAction().doAction(actions(row).index("toggle"))
            wait_for("the box unticked", lambda: not row.getState().contains(pyatspi.STATE_CHECKED))

            press_key_on(pyatspi, find(app, pyatspi.ROLE_PUSH_BUTTON, "Settings")[0])
            combo = wait_for("the settings dialog", lambda: find(app, pyatspi.ROLE_COMBO_BOX))[0]
            labels = [target.name for relation in combo.getRelationSet()
                      if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                      for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
            check("Delete Mode:" in labels, "the delete mode labelled by its label: %s" % labels)
            press(pyatspi, app, pyatspi.ROLE_PUSH_BUTTON, "OK")
        finally:
            program.terminate()
            program.wait()
    if problems:
        sys.exit(1)


if __name__ == "__main__":
    main()
