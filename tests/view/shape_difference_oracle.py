#!/usr/bin/python3
"""Independent measure of how far a recognised aperture lies from its macro, with shapely.

Reads the file named first, writes the answers to the file named second. Input lines, all
numbers in database units, every ring densified:

  A <id> <groups> (<rings> (<n> <x y>...)...)...   the macro's outline groups
  B <id> <groups> (<rings> (<n> <x y>...)...)...   the recognised shape's outline groups

  P <id> ...   Q <id> ...                       two elements' outlines, the same way

Output, one line per id in input order: "<id> <area of the symmetric difference> <perimeter of
the macro's outline>" for A and B, "<id> <distance between the two outlines>" for P and Q.
"""

import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def read_groups(tokens):
    pos = 0
    groups = []
    for _ in range(int(tokens[pos])):
        pos += 1
        rings = []
        count = int(tokens[pos])
        for _ in range(count):
            pos += 1
            n = int(tokens[pos])
            pts = [(float(tokens[pos + 1 + 2 * k]), float(tokens[pos + 2 + 2 * k])) for k in range(n)]
            pos += 2 * n
            rings.append(pts)
        groups.append(Polygon(rings[0], rings[1:]).buffer(0))
    return unary_union(groups)


def main():
    shapes = {}
    order = []
    with open(sys.argv[1]) as f:
        for line in f:
            t = line.split()
            if not t:
                continue
            side, ident = t[0], t[1]
            if ident not in shapes:
                shapes[ident] = {}
                order.append(ident)
            shapes[ident][side] = read_groups(t[2:])
    with open(sys.argv[2], "w") as out:
        for ident in order:
            pair = shapes[ident]
            if "P" in pair:
                out.write("%s %.6f\n" % (ident, pair["P"].distance(pair["Q"])))
                continue
            a, b = pair["A"], pair["B"]
            out.write("%s %.6f %.6f\n" % (ident, a.symmetric_difference(b).area, a.length))


main()
