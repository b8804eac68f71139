#!/usr/bin/python3
"""The all-pairs shapely reference of the DFM spacing benchmark: reads the areas that
dfm_spacing_bench wrote (DFM_BENCH_AREAS, one "G <rings> <n> <x y>..." line per area), measures
the distance of every pair of areas and prints the time in seconds and the number of pairs closer
than the limit given (database units) as the first argument. With a third argument (seconds) the
run stops after that time and the full time is extrapolated from the share of pairs measured."""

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
    budget = float(sys.argv[3]) if len(sys.argv) > 3 else None
    total = len(areas) * (len(areas) - 1) // 2
    done = 0
    start = time.perf_counter()
    pairs = 0
    for i in range(len(areas)):
        for j in range(i + 1, len(areas)):
            d = areas[i].distance(areas[j])
            done += 1
            if 4 <= d < limit:
                pairs += 1
        if budget is not None and time.perf_counter() - start > budget:
            break
    spent = time.perf_counter() - start
    if done < total:
        print("areas %d measured %d of %d pairs in %.3f s: all pairs about %.1f s (pairs found so far %d)"
              % (len(areas), done, total, spent, spent * total / done, pairs))
    else:
        print("areas %d pairs %d seconds %.3f" % (len(areas), pairs, spent))


main()
