#!/usr/bin/python3
"""Times mapbox-earcut (Debian python3-mapbox-earcut) on the polygon groups of a file written by
the polygon output benchmark: one line per group, "ring_count", then one line per ring,
"n x1 y1 ... xn yn". The arrays are built first; only the triangulation calls are timed (CPU
time, best of three runs). Prints the milliseconds and the triangle count."""
import sys
import time

import mapbox_earcut
import numpy as np


def main():
    groups = []
    with open(sys.argv[1]) as f:
        lines = iter(f.read().split("\n"))
        for line in lines:
            if not line.strip():
                continue
            rings = int(line)
            points, ends = [], []
            for _ in range(rings):
                values = next(lines).split()
                n = int(values[0])
                points.extend(float(v) for v in values[1:1 + 2 * n])
                ends.append(len(points) // 2)
            groups.append((np.array(points, dtype=np.float64).reshape(-1, 2),
                           np.array(ends, dtype=np.uint32)))
    best = None
    triangles = 0
    for _ in range(3):
        start = time.process_time()
        count = 0
        for verts, ends in groups:
            count += len(mapbox_earcut.triangulate_float64(verts, ends)) // 3
        spent = time.process_time() - start
        best = spent if best is None else min(best, spent)
        triangles = count
    print(f"{best * 1000:.3f} {triangles}")


if __name__ == "__main__":
    main()
