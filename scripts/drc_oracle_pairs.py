#!/usr/bin/python3
# The pairs of copper areas closer than a limit, by shapely (GEOS): the test-only oracle of the
# design-rule engines' agreement test. Input (stdin): the areas as the test dumps them, one line
# per area "G <rings> <n> <x y>..." (outline first, then holes), then "LIMIT <units>". Output:
# one line per pair closer than the limit, "x1 y1 x2 y2 distance" (the nearest points of the two
# areas and their distance, database units), sorted, after a comment line naming the tool.
import sys

from shapely.geometry import Polygon, box
from shapely.ops import nearest_points
from shapely.strtree import STRtree
import shapely
import warnings

warnings.filterwarnings("ignore", message="STRtree")


def read_area(fields):
    rings = int(fields[0])
    at = 1
    shells = []
    for _ in range(rings):
        n = int(fields[at])
        at += 1
        shells.append([(float(fields[at + 2 * k]), float(fields[at + 2 * k + 1])) for k in range(n)])
        at += 2 * n
    poly = Polygon(shells[0], shells[1:])
    return poly if poly.is_valid else poly.buffer(0)


def main():
    areas, limit = [], 0.0
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        if f[0] == "G":
            areas.append(read_area(f[1:]))
        elif f[0] == "LIMIT":
            limit = float(f[1])
    index = {id(a): i for i, a in enumerate(areas)}
    tree = STRtree(areas)
    lines = []
    for i, a in enumerate(areas):
        x0, y0, x1, y1 = a.bounds
        for b in tree.query(box(x0 - limit, y0 - limit, x1 + limit, y1 + limit)):
            j = index[id(b)]
            if j <= i:
                continue
            d = a.distance(b)
            if d >= limit:
                continue
            p, q = nearest_points(a, b)
            lines.append("%.1f %.1f %.1f %.1f %.3f" % (p.x, p.y, q.x, q.y, d))
    print("# shapely %s (GEOS): pairs of areas closer than %g units" % (shapely.__version__, limit))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
