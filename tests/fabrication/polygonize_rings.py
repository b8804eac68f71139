#!/usr/bin/env python3
"""Oracle of the rout edge chaining test: reads centre lines (one polyline per line of the file:
x1 y1 x2 y2 ... in database units), snaps line ends lying within 4 units of an end met before onto
it, and prints the number of rings shapely's polygonize makes of them, then each ring's area."""
import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import polygonize, unary_union


def main():
    ends = []

    def snap(p):
        for q in ends:
            if abs(q[0] - p[0]) <= 4 and abs(q[1] - p[1]) <= 4:
                return q
        ends.append(p)
        return p

    lines = []
    with open(sys.argv[1]) as f:
        for row in f:
            v = [float(t) for t in row.split()]
            pts = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
            if len(pts) < 2:
                continue
            pts[0] = snap(pts[0])
            pts[-1] = snap(pts[-1])
            lines.append(LineString(pts))
    rings = list(polygonize(unary_union(lines)))
    print(len(rings))
    for r in sorted(rings, key=lambda g: Polygon(g.exterior).area):
        print("%.6f" % Polygon(r.exterior).area)


main()
