#!/usr/bin/env python3
"""atspi_check.py PROGRAM: reads the window over the accessibility bus, as a
screen reader does, after filling both lists from the keyboard. Without a
display, pyatspi or a bus it says so and ends with 77 (skipped)."""
import os, subprocess, sys, tempfile, time

failed = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    failed.extend([] if ok else [what])


def find(acc, role, name=None, depth=0):
    found = [acc] if acc.getRole() == role and name in (None, acc.name) else []
    for i in range(acc.childCount if depth < 12 else 0):
        found += find(acc.getChildAtIndex(i), role, name, depth + 1)
    return found


def wait_for(what, probe):
    for _ in range(300):  # a minute at most
        if probe():
            return probe()
        time.sleep(0.2)
    sys.exit("FAIL  " + what)


def actions(acc):
    try:
        return [acc.queryAction().getName(i).lower() for i in range(acc.queryAction().nActions)]
    except NotImplementedError:
        return []


def main():
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        sys.exit(print("skipped: no display") or 77)
    try:
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        sys.exit(print("skipped: no pyatspi or no accessibility bus: %s" % error) or 77)
    button = pyatspi.ROLE_PUSH_BUTTON

    def key_on(app, name):  # an action would wait for the dialog it opens
        find(app, button, name)[0].queryComponent().grabFocus()
        time.sleep(0.3)
        pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)  # Return

    def press(app, name):
        wait_for(name, lambda: find(app, button, name))[0].queryAction().doAction(0)

    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=config)
        env.pop("QT_QPA_PLATFORM", None)
        program = subprocess.Popen(sys.argv[1:2], env=env)
        try:
            app = wait_for("the program on the bus", lambda: [
                a for a in desktop if a is not None and a.get_process_id() == program.pid])[0]
            wait_for("the main window", lambda: find(app, pyatspi.ROLE_LIST))
            frames = [app.getChildAtIndex(i).name for i in range(app.childCount)]
            check(frames == ["Hollowmere"], "one window, the splash gone: %s" % frames)
            lists = {a.name: a for a in find(app, pyatspi.ROLE_LIST)}
            check(sorted(lists) == ["Empty Folders", "Folders To Scan For Empty Folders"], "lists named")
            clear = [b.description for b in find(app, button, "Clear List")]
            check(len(clear) == 2 and all(clear) and clear[0] != clear[1], "Clear List told apart: %s" % clear)

            key_on(app, "Load Sample/Example Folders")
            press(app, "No")  # don't open the file browser
            key_on(app, "Start Scanning For Empty Folders ")
            press(app, "OK")  # "Done."
            results = lists["Empty Folders"]
            wait_for("results", lambda: results.childCount >= 2)
            root = lists["Folders To Scan For Empty Folders"].getChildAtIndex(0)
            check(root.getRole() == pyatspi.ROLE_LIST_ITEM and not actions(root), "an entry to scan has no toggle")
            row = results.getChildAtIndex(0)
            check(row.getRole() == pyatspi.ROLE_CHECK_BOX and row.getState().contains(pyatspi.STATE_CHECKED)
                  and "toggle" in actions(row), "a result is a ticked check box that toggles")
            row.queryAction().doAction(actions(row).index("toggle"))
            wait_for("the box unticked", lambda: not row.getState().contains(pyatspi.STATE_CHECKED))

            key_on(app, "Settings")
            combo = wait_for("the settings", lambda: find(app, pyatspi.ROLE_COMBO_BOX))[0]
            labels = [r.getTarget(i).name for r in combo.getRelationSet()
                      if r.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(r.getNTargets())]
            check("Delete Mode:" in labels, "the delete mode labelled by its label: %s" % labels)
            press(app, "OK")
        finally:
            program.terminate()
            program.wait()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
