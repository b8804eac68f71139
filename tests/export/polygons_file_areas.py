#!/usr/bin/python3
"""Independent reader of the program's polygons file for the tests.

Reads the file byte by byte as its layout is documented (header text, 0 byte, unit byte,
layer blocks of groups of polygon records, -1) and prints one line per group:

  <board layer> <group index> <area>

The area of a group is its outline's area less its holes' areas, in square database units. A
ring's area is the area of its chord polygon (shapely) plus, for every arc edge, the exact area
between the arc and its chord, from the arc vertex's centre and radius words.
"""

import math
import struct
import sys

from shapely.geometry import LinearRing, Polygon

ARC_MARKER = 0x7FFFFFFF


def ring_area(words):
    points = []
    arcs = []  # (index of the start point, centre, radius)
    i = 0
    while i < len(words):
        if words[i] == ARC_MARKER:
            cx, cy, r, _flags, x, y = words[i + 1:i + 7]
            arcs.append((len(points), (cx, cy), r))
            points.append((x, y))
            i += 7
        else:
            points.append((words[i], words[i + 1]))
            i += 2
    if len(points) < 3:
        chord = 0.0
        ccw = True
    else:
        chord = Polygon(points).area
        ccw = LinearRing(points).is_ccw
    signed = chord if ccw else -chord
    for k, (cx, cy), r in arcs:
        ax, ay = points[k]
        bx, by = points[(k + 1) % len(points)]
        ux, uy = ax - cx, ay - cy
        vx, vy = bx - cx, by - cy
        cross = ux * vy - uy * vx
        theta = math.atan2(abs(cross), ux * vx + uy * vy)
        seg = (r * r * theta - abs(cross)) / 2.0
        centre_left = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0
        signed += seg if centre_left else -seg
    return abs(signed)


def main(path):
    data = open(path, "rb").read()
    end = data.index(b"\0")
    assert data[:end] == b"Korvath polygons file V1\r\n", data[:end]
    pos = end + 2  # the 0 byte and the unit byte

    def i32():
        nonlocal pos
        (v,) = struct.unpack_from("<i", data, pos)
        pos += 4
        return v

    out = []
    while True:
        layer = i32()
        if layer < 0:
            break
        for g in range(i32()):
            area = 0.0
            for p in range(i32()):
                used = i32()
                i32()
                i32()
                words = list(struct.unpack_from("<%di" % used, data, pos))
                pos += 4 * used
                a = ring_area(words)
                area += a if p == 0 else -a
            i32()  # tag
            out.append("%d %d %.17g" % (layer, g, area))
    assert pos == len(data), (pos, len(data))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
