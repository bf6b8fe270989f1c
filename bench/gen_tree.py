#!/usr/bin/env python3
"""Makes the benchmark tree: the same tree for the same arguments, every time.

Default size: about 100,000 folders and 270,000 small files (1-100 bytes).
About a quarter of the folders have empty trees (chains of empty folders
included); a few folders hold only zero-byte files; a few names are hidden,
a few are names of the default ignore list, and a few entries are symbolic
links (which count as files).

With --empty-first N, N of the folders form big empty trees that come first
in result order, as on real disks (an old project's untouched build folder, a
camera's empty date folders): "!old-project" (which holds a file) with
"build", an empty fan-out tree of two thirds of them, and "camera", empty
year/month/day folders. The first result then waits for all of "build".

usage: gen_tree.py DEST [--folders N] [--files N] [--seed N] [--empty-first N]
DEST must not exist yet.
"""

import argparse
import os
import random
import sys

IGNORED = ["RECYCLER", "recycled", "System Volume Information", "$RECYCLE.BIN", "NtUninstall"]
WORDS = ["alpha", "Beta", "cache", "Docs", "env", "Fotos", "git", "Home", "include", "Jobs", "kit",
         "Lib", "media", "Notes", "obj", "Projects", "queue", "Reports", "src", "Temp", "util",
         "Video", "work", "Xfer", "year", "Zips"]


def folder_name(rng, index):
    roll = rng.random()
    if roll < 0.03:
        return ".%s%d" % (rng.choice(WORDS), index)
    if roll < 0.035:
        return "%s" % rng.choice(IGNORED) if rng.random() < 0.5 else "%s %d" % (rng.choice(IGNORED), index)
    return "%s_%d" % (rng.choice(WORDS), index)


def file_name(rng, index):
    prefix = "." if rng.random() < 0.03 else ""
    return "%sf%d.%s" % (prefix, index, rng.choice(["txt", "dat", "jpg", "c", "log"]))


def build(folders, files, seed):
    """The tree as lists: parent index, name, and per folder its kind.

    Kinds: 'full' folders have a file somewhere in their tree, 'empty' ones
    have none, 'zero' ones hold only zero-byte files (and only such below).
    """
    rng = random.Random(seed)
    parent = [-1]
    name = [""]
    kind = ["full"]
    full = [0]
    target_empty = folders // 4
    empty_made = 0
    index = 1
    while len(parent) < folders:
        make_empty = empty_made < target_empty and rng.random() < 0.25 + 0.05
        if rng.random() < 0.3:
            p = full[max(0, len(full) - 1 - int(rng.expovariate(1 / 40)))]
        else:
            p = full[rng.randrange(len(full))]
        if not make_empty:
            parent.append(p)
            name.append(folder_name(rng, index))
            kind.append("full")
            full.append(len(parent) - 1)
            index += 1
            continue
        # An empty tree: a chain, sometimes with side branches.
        chain_kind = "zero" if rng.random() < 0.05 else "empty"
        length = min(1 + int(rng.expovariate(1 / 1.5)), 12)
        top = p
        for _ in range(length):
            if len(parent) >= folders:
                break
            parent.append(top)
            name.append(folder_name(rng, index))
            kind.append(chain_kind)
            index += 1
            empty_made += 1
            me = len(parent) - 1
            if rng.random() < 0.2 and len(parent) < folders:
                parent.append(me)
                name.append(folder_name(rng, index))
                kind.append(chain_kind)
                index += 1
                empty_made += 1
            top = me

    # Files: every 'full' folder without a 'full' child needs one of its own.
    has_full_child = [False] * len(parent)
    for i in range(1, len(parent)):
        if kind[i] == "full":
            has_full_child[parent[i]] = True
    full_folders = [i for i in range(len(parent)) if kind[i] == "full"]
    counts = [0] * len(parent)
    placed = 0
    for i in full_folders:
        if not has_full_child[i] or rng.random() < 0.7:
            counts[i] = 1
            placed += 1
    while placed < files:
        i = full_folders[rng.randrange(len(full_folders))]
        if i == 0:
            continue
        counts[i] += 1
        placed += 1
    zero_files = {}
    for i in range(len(parent)):
        if kind[i] == "zero" and rng.random() < 0.6:
            zero_files[i] = 1 + rng.randrange(3)
    return rng, parent, name, kind, counts, zero_files


def add_empty_first(parent, name, kind, counts, total):
    """Appends "!old-project" below the root with its two empty trees."""
    def add(p, n, k):
        parent.append(p)
        name.append(n)
        kind.append(k)
        counts.append(0)
        return len(parent) - 1

    top = add(0, "!old-project", "full")
    counts[top] = 1
    budget = total - 1
    build_size = budget * 2 // 3
    # build: six subfolders a folder, level by level.
    level = [add(top, "build", "empty")]
    made = 1
    while made < build_size:
        below = []
        for p in level:
            for i in range(6):
                if made >= build_size:
                    break
                below.append(add(p, "d%d" % i, "empty"))
                made += 1
        level = below
    # camera: years, months, days.
    camera = add(top, "camera", "empty")
    made += 1
    year = 2000
    while made < budget:
        y = add(camera, str(year), "empty")
        made += 1
        for month in range(1, 13):
            if made >= budget:
                break
            m = add(y, "%02d" % month, "empty")
            made += 1
            for day in range(1, 29):
                if made >= budget:
                    break
                add(m, "%02d" % day, "empty")
                made += 1
        year += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dest")
    parser.add_argument("--folders", type=int, default=100_000)
    parser.add_argument("--files", type=int, default=270_000)
    parser.add_argument("--seed", type=int, default=20131107)
    parser.add_argument("--empty-first", type=int, default=0)
    args = parser.parse_args()
    if os.path.lexists(args.dest):
        sys.exit("gen_tree.py: %s exists already" % args.dest)

    first = max(0, min(args.empty_first, args.folders - 2))
    rng, parent, name, kind, counts, zero_files = build(args.folders - first, args.files - (1 if first else 0),
                                                        args.seed)
    if first:
        add_empty_first(parent, name, kind, counts, first)
    paths = [args.dest.encode()]
    os.makedirs(args.dest)
    taken = set()
    for i in range(1, len(parent)):
        path = paths[parent[i]] + b"/" + name[i].encode()
        if path in taken:  # a bare ignore-list name twice in one folder
            path += b" %d" % i
        taken.add(path)
        paths.append(path)
        os.mkdir(path)

    file_index = 0
    payload = bytes(range(33, 127))
    links = 0
    for i in range(len(parent)):
        for _ in range(counts[i]):
            file_index += 1
            size = 1 + rng.randrange(100)
            if rng.random() < 0.02:
                size = 0  # a zero-byte file beside others: its folder still holds data
            with open(paths[i] + b"/" + file_name(rng, file_index).encode(), "wb") as f:
                f.write((payload * 2)[:size])
            if rng.random() < 0.0005:
                # A link to a folder, or one pointing nowhere: both count as files.
                target = b".." if rng.random() < 0.5 else b"no-such-target"
                os.symlink(target, paths[i] + b"/link%d" % file_index)
                links += 1
        for _ in range(zero_files.get(i, 0)):
            file_index += 1
            open(paths[i] + b"/" + file_name(rng, file_index).encode(), "wb").close()

    empty = sum(1 for k in kind if k == "empty")
    zero = sum(1 for k in kind if k == "zero")
    print("made %d folders (%d with empty trees, %d with only zero-byte files), %d files, %d links"
          % (len(parent), empty, zero, file_index, links))


if __name__ == "__main__":
    main()
