#!/usr/bin/python3
"""Times shapely's unary_union of the outlines in the file named first (the benchmark of the
selection area writes them: one polygon a line, "<rings> (<n> <x y>...)...", outline first).
Prints the best time of three runs in seconds, the union's area and its boundary length."""

import sys
import time

from shapely.geometry import Polygon
from shapely.ops import unary_union

polygons = []
with open(sys.argv[1]) as f:
    for line in f:
        t = line.split()
        if not t:
            continue
        pos = 0
        rings = []
        for _ in range(int(t[pos])):
            pos += 1
            n = int(t[pos])
            rings.append([(float(t[pos + 1 + 2 * k]), float(t[pos + 2 + 2 * k])) for k in range(n)])
            pos += 2 * n
        polygons.append(Polygon(rings[0], rings[1:]))
best = None
for _ in range(3):
    start = time.perf_counter()
    union = unary_union(polygons)
    spent = time.perf_counter() - start
    best = spent if best is None else min(best, spent)
print("%.6f %.3f %.3f" % (best, union.area, union.length))
