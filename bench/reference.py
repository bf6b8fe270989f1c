#!/usr/bin/env python3
"""Computes the empty folders below ROOT with the built-in options, on its own.

A folder strictly below the root is listed when the system-directory rule and
the ignore-name rule don't exclude it and its whole tree holds no file, or
only regular files of 0 bytes (the zero-byte rule is on by default). Hidden
folders are not skipped by default. Links count as files and are never
entered. Folders are listed in pre-order, subfolders by name without regard
to case, ties by the exact bytes.

usage: reference.py ROOT         prints the folders, one a line
       reference.py ROOT OUTPUT  compares with a scanner's output file and
                                 prints MATCH or MISMATCH (exit 0 or 1)
"""

import os
import sys

IGNORED = {n.lower() for n in
           ["System Volume Information", "RECYCLER", "Recycled", "NtUninstall", "$RECYCLE.BIN"]}
SYSTEM = [b"/bin", b"/boot", b"/dev", b"/etc", b"/lib", b"/lib32", b"/lib64", b"/libx32", b"/proc",
          b"/run", b"/sbin", b"/sys", b"/usr", b"/var"]


def is_system(path):
    return any(path == s or path.startswith(s + b"/") for s in SYSTEM)


def is_ignored(name):
    return os.fsdecode(name).lower() in IGNORED


def sort_key(name):
    return (os.fsdecode(name).lower(), name)


def walk(path, out):
    """Returns whether the tree at path qualifies; appends the qualifying
    folders below path to out in pre-order."""
    folders = []
    qualifies = True
    with os.scandir(path or b"/") as it:
        for entry in it:
            if entry.is_dir(follow_symlinks=False):
                folders.append(entry.name)
            elif entry.is_file(follow_symlinks=False) and entry.stat(follow_symlinks=False).st_size == 0:
                pass
            else:
                qualifies = False
    for name in sorted(folders, key=sort_key):
        child = path + b"/" + name
        mine = []
        child_ok = walk(child, mine)
        qualifies = qualifies and child_ok
        if child_ok and not is_system(child) and not is_ignored(name):
            out.append(child)
        out.extend(mine)
    return qualifies


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.fsencode(sys.argv[1])
    while len(root) > 1 and root.endswith(b"/"):
        root = root[:-1]
    sys.setrecursionlimit(100000)
    expected = []
    walk(root if root != b"/" else b"", expected)
    if len(sys.argv) == 2:
        sys.stdout.buffer.write(b"".join(p + b"\n" for p in expected))
        return
    with open(sys.argv[2], "rb") as f:
        got = f.read().split(b"\n")
    if got and got[-1] == b"":
        got.pop()
    if sorted(got) != sorted(expected):
        missing = sorted(set(expected) - set(got))[:5]
        extra = sorted(set(got) - set(expected))[:5]
        print("MISMATCH: scanner %d folders, reference %d; missing e.g. %s; extra e.g. %s"
              % (len(got), len(expected), missing, extra))
        sys.exit(1)
    order = "same order" if got == expected else "same folders, different order"
    print("MATCH (%d folders, %s)" % (len(got), order))


if __name__ == "__main__":
    main()
