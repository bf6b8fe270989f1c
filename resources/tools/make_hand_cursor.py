#!/usr/bin/env python3
"""Writes HAND-M.CUR: a 32x32 pointing hand, 32-bit BGRA with an AND mask.

Usage: make_hand_cursor.py <output file>
The hotspot is the tip of the index finger.
"""
import struct
import sys

# '#' outline, '.' fill, ' ' clear.
HAND = [
    "     ##           ",
    "    #..#          ",
    "    #..#          ",
    "    #..#          ",
    "    #..#          ",
    "    #..###        ",
    "    #..#..###     ",
    "    #..#..#..##   ",
    "    #..#..#..#..# ",
    "### #..#..#..#..# ",
    "#..##..#..#..#..# ",
    "#...#...........# ",
    " #..#...........# ",
    " #..............# ",
    "  #.............# ",
    "  #.............# ",
    "   #............# ",
    "   #...........#  ",
    "    #..........#  ",
    "    #.........#   ",
    "     #........#   ",
    "     #........#   ",
    "     ##########   ",
]
SIZE = 32
LEFT, TOP = 8, 1                   # where the drawing sits in the 32x32 cell
HOTSPOT = (LEFT + 5, TOP)          # first outline pixel of the fingertip

OUTLINE = (0x16, 0x1b, 0x22, 0xFF)  # RGBA
FILL = (0xFF, 0xFF, 0xFF, 0xFF)
SHADOW = (0x00, 0x00, 0x00, 0x48)


def pixels():
    grid = [[None] * SIZE for _ in range(SIZE)]
    # A soft shadow one pixel down and right, under the hand.
    for y, row in enumerate(HAND):
        for x, ch in enumerate(row):
            if ch != " ":
                grid[TOP + y + 1][LEFT + x + 1] = SHADOW
    for y, row in enumerate(HAND):
        for x, ch in enumerate(row):
            if ch == "#":
                grid[TOP + y][LEFT + x] = OUTLINE
            elif ch == ".":
                grid[TOP + y][LEFT + x] = FILL
    return grid


def cursor_bytes():
    grid = pixels()
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):              # DIB rows run bottom-up
        bits = 0
        for x in range(SIZE):
            px = grid[y][x]
            if px is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (SIZE - 1 - x)      # clear: screen shows through
            else:
                r, g, b, a = px
                xor += bytes((b, g, r, a))
        mask += struct.pack(">I", bits)          # MSB is the leftmost pixel
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 2, 1)       # reserved, type 2 = cursor, one image
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOTSPOT[0], HOTSPOT[1],
                        len(image), 6 + 16)
    return icondir + entry + image


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(cursor_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
