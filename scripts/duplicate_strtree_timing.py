#!/usr/bin/python3
"""The reference figure for the Duplicate Elements benchmark: a shapely STRtree search for equal
outlines over the outlines the benchmark wrote (QUILLON_DUPLICATE_OUTLINES=<file>
build/bench/bench_view --benchmark_filter=Duplicate). One line per outline, "x y x y ...".
Prints the number of outlines, how many have an equal outline later in the list, and the time
of the tree build plus the search (milliseconds, best of three).

Usage: scripts/duplicate_strtree_timing.py <outlines file>
"""

import sys
import time
import warnings

from shapely.geometry import Polygon
from shapely.strtree import STRtree

warnings.simplefilter("ignore")


def load(path):
    polygons = []
    with open(path) as f:
        for line in f:
            v = [float(w) for w in line.split()]
            if len(v) >= 6:
                polygons.append(Polygon(list(zip(v[0::2], v[1::2]))))
    return polygons


def search(polygons):
    tree = STRtree(polygons)
    index = {id(p): k for k, p in enumerate(polygons)}
    found = 0
    for k, p in enumerate(polygons):
        for c in tree.query(p):
            j = int(c) if not hasattr(c, "geom_type") else index[id(c)]
            if j > k and polygons[j].equals_exact(p, 5.0):
                found += 1
                break
    return found


def main():
    polygons = load(sys.argv[1])
    best = None
    for _ in range(3):
        start = time.perf_counter()
        found = search(polygons)
        elapsed = (time.perf_counter() - start) * 1000
        best = elapsed if best is None else min(best, elapsed)
    print("%d outlines, %d with an equal later outline, %.1f ms" % (len(polygons), found, best))


main()
