#!/usr/bin/python3
# Distances between the copper areas of a layer for the DFM tests, by shapely (GEOS).
# Input (stdin): one line per area, "G <rings> <n> <x y>... ..." (outline first, then holes),
# then query lines:
#   PAIRS <limit>  -> one line "i j distance" per pair of areas closer than the limit
#   MIN            -> one line: the smallest distance between two areas ("none" for fewer than 2)
#   OPENING <r>    -> one line per piece that the opening by a disc of radius r removes, wider
#                     than 2 units: "x1 y1 x2 y2" (its box)
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.strtree import STRtree


def read_area(fields):
    rings = int(fields[0])
    at = 1
    shells = []
    for _ in range(rings):
        n = int(fields[at])
        at += 1
        pts = [(float(fields[at + 2 * k]), float(fields[at + 2 * k + 1])) for k in range(n)]
        at += 2 * n
        shells.append(pts)
    poly = Polygon(shells[0], shells[1:])
    if not poly.is_valid:
        poly = poly.buffer(0)
    return poly


def main():
    areas = []
    queries = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        if f[0] == "G":
            areas.append(read_area(f[1:]))
        else:
            queries.append(f)
    index = {id(a): i for i, a in enumerate(areas)}
    tree = STRtree(areas)
    out = []
    for q in queries:
        if q[0] == "PAIRS":
            limit = float(q[1])
            for i, a in enumerate(areas):
                for b in tree.query(a.buffer(limit, 4)):
                    j = index[id(b)]
                    if j <= i:
                        continue
                    d = a.distance(b)
                    if d < limit:
                        out.append("%d %d %.6f" % (i, j, d))
        elif q[0] == "MIN":
            best = None
            for i, a in enumerate(areas):
                radius = 1.0
                while True:
                    near = [b for b in tree.query(a.buffer(radius, 4)) if index[id(b)] != i]
                    if near or radius > 1e9:
                        break
                    radius *= 4
                for b in near:
                    d = a.distance(b)
                    if best is None or d < best:
                        best = d
            out.append("none" if best is None else "%.6f" % best)
        elif q[0] == "OPENING":
            r = float(q[1])
            whole = unary_union(areas)
            opened = whole.buffer(-r, 16).buffer(r, 16)
            removed = whole.difference(opened)
            pieces = getattr(removed, "geoms", [removed])
            for p in pieces:
                if p.is_empty:
                    continue
                # Wider than 2 units: something is left after an inward offset of 1.
                if p.buffer(-1.0).is_empty:
                    continue
                x1, y1, x2, y2 = p.bounds
                out.append("%.3f %.3f %.3f %.3f" % (x1, y1, x2, y2))
        out.append("END")
    sys.stdout.write("\n".join(out) + "\n")


main()
