#!/usr/bin/python3
"""Independent reader of the polygon records of the program's geometry file, for the tests.

Reads the text as its format is documented ("Polygon, Start, ..." with the outline's edge lines,
"Polygon, Hole, ..." with each hole's, "Polygon, End"; an edge line is a TAB and "Straight,
start, end" or "Arc, start, middle, end, (centre)") and prints one line per polygon record:

  <area> <sign>

The area is the outline's area less its holes' areas, in the square file unit; the sign is "-"
for a clear record, "+" else. A ring's area is the area of its chord polygon (shapely) plus, for
every arc edge, the exact area between the arc and its chord, on the side its middle point lies.
"""

import math
import re
import sys

from shapely.geometry import Polygon

NUMBER = r"X(-?[0-9.]+), Y(-?[0-9.]+)"


def points_of(line):
    return [(float(x), float(y)) for x, y in re.findall(NUMBER, line)]


def ring_area(edges):
    starts = [e[1][0] for e in edges]
    if len(edges) == 1 and edges[0][0] == "Arc":
        (sx, sy), _m, _e, (cx, cy) = edges[0][1]
        return math.pi * ((sx - cx) ** 2 + (sy - cy) ** 2)
    signed = 0.0
    if len(starts) >= 3:
        chord = Polygon(starts)
        # The signed shoelace area: shapely's area is unsigned.
        signed = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(starts, starts[1:] + starts[:1])) / 2
        assert abs(abs(signed) - chord.area) <= 1e-9 * max(1.0, chord.area)
    for kind, pts in edges:
        if kind != "Arc":
            continue
        (ax, ay), (mx, my), (bx, by), (cx, cy) = pts
        r = math.hypot(ax - cx, ay - cy)
        a0 = math.atan2(ay - cy, ax - cx)
        am = math.atan2(my - cy, mx - cx)
        a1 = math.atan2(by - cy, bx - cx)
        d = (a1 - a0) % (2 * math.pi)
        dm = (am - a0) % (2 * math.pi)
        theta = d if dm <= d else 2 * math.pi - d
        seg = r * r * (theta - math.sin(theta)) / 2
        right = (bx - ax) * (my - ay) - (by - ay) * (mx - ax) < 0
        signed += seg if right else -seg
    return abs(signed)


def main(path):
    rings, sign, out = None, "+", []
    with open(path, newline="") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("\t"):
                word = line[1:].split(",", 1)[0]
                rings[-1].append((word, points_of(line)))
            elif re.match(r"-?Polygon, Start", line):
                sign = "-" if line.startswith("-") else "+"
                rings = [[]]
            elif line.startswith("Polygon, Hole"):
                rings.append([])
            elif line.startswith("Polygon, End"):
                areas = [ring_area(r) for r in rings]
                out.append("%.9g %s" % (areas[0] - sum(areas[1:]), sign))
                rings = None
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
