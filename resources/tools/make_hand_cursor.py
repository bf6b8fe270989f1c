#!/usr/bin/env python3
"""Writes HAND-M.CUR: a 32x32 pointing hand, 32-bit BGRA with an AND mask,
and the same hand at 64x64 for screens of twice the density (each pixel drawn
as four, so both show the same crisp outline).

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


def pixels(scale):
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
    side = SIZE * scale
    return [[grid[y // scale][x // scale] for x in range(side)] for y in range(side)]


def image_bytes(scale):
    grid = pixels(scale)
    side = SIZE * scale
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(side)):              # DIB rows run bottom-up
        bits = 0
        for x in range(side):
            px = grid[y][x]
            if px is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (side - 1 - x)      # clear: screen shows through
            else:
                r, g, b, a = px
                xor += bytes((b, g, r, a))
        mask += bits.to_bytes(side // 8, "big")  # MSB is the leftmost pixel
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def cursor_bytes():
    # The 32x32 image first: its hotspot is the one the program reads.
    images = [image_bytes(1), image_bytes(2)]
    out = struct.pack("<HHH", 0, 2, len(images))  # reserved, type 2 = cursor
    offset = 6 + 16 * len(images)
    for scale, image in zip((1, 2), images):
        side = SIZE * scale
        out += struct.pack("<BBBBHHII", side, side, 0, 0, HOTSPOT[0] * scale,
                           HOTSPOT[1] * scale, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(cursor_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
