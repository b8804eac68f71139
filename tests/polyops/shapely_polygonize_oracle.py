#!/usr/bin/python3
"""The board outline of loose edges, computed with shapely: the largest polygon that
polygonize forms of the noded lines, by the area inside its outer ring (a board outline is one
ring; cut-outs drawn inside it are not its holes). Input lines (database units), one per trace or arc piece:

  L <n> <x y>...      a polyline (arcs come densified)

Output: the largest polygon's area (0 when none forms).
"""

import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import polygonize, unary_union


def main():
    lines = []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w or w[0] != "L":
            continue
        n = int(w[1])
        vals = [float(x) for x in w[2:2 + 2 * n]]
        pts = list(zip(vals[0::2], vals[1::2]))
        if len(pts) >= 2 and LineString(pts).length > 0:
            lines.append(LineString(pts))
    areas = [Polygon(p.exterior).area for p in polygonize(unary_union(lines))]
    open(sys.argv[2], "w").write("%r\n" % (max(areas) if areas else 0.0))


if __name__ == "__main__":
    main()
