#!/usr/bin/python3
"""The all-pairs shapely reference of the DFM spacing benchmark: reads the areas that
dfm_spacing_bench wrote (DFM_BENCH_AREAS, one "G <rings> <n> <x y>..." line per area), measures
the distance of every pair of areas and prints the time in seconds and the number of pairs closer
than the limit given (database units) as the first argument."""

import sys
import time

from shapely.geometry import Polygon


def main():
    limit = float(sys.argv[1])
    areas = []
    with open(sys.argv[2]) as f:
        for line in f:
            t = line.split()
            if not t or t[0] != "G":
                continue
            pos = 1
            rings = []
            for _ in range(int(t[pos])):
                pos += 1
                n = int(t[pos])
                rings.append([(float(t[pos + 1 + 2 * k]), float(t[pos + 2 + 2 * k]))
                              for k in range(n)])
                pos += 2 * n
            p = Polygon(rings[0], rings[1:])
            areas.append(p if p.is_valid else p.buffer(0))
    start = time.perf_counter()
    pairs = 0
    for i in range(len(areas)):
        for j in range(i + 1, len(areas)):
            d = areas[i].distance(areas[j])
            if 4 <= d < limit:
                pairs += 1
    spent = time.perf_counter() - start
    print("areas %d pairs %d seconds %.3f" % (len(areas), pairs, spent))


main()
