#!/usr/bin/python3
"""Independent answers for Covered Elements, computed with shapely. Input (file named first):
one line per outline ring, "E <id> <sublayer> <n> <x y>..." (an element may have several rings).
Output (file named second): "<id> <answer>" per element: 1 when another element of the same
sublayer covers it, 0 when none does, "?" when the answer changes within EPS of its outline or
another element has the same shape (which of two equal elements is covered is the program's
storage order)."""

import sys
import warnings

from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.strtree import STRtree

warnings.simplefilter("ignore")
EPS = 30.0

rings = {}
sublayer = {}
with open(sys.argv[1]) as f:
    for line in f:
        w = line.split()
        if not w or w[0] != "E":
            continue
        n = int(w[3])
        pts = [(float(w[4 + 2 * i]), float(w[5 + 2 * i])) for i in range(n)]
        rings.setdefault(w[1], []).append(Polygon(pts).buffer(0))
        sublayer[w[1]] = w[2]
ids = list(rings)
shapes = [unary_union(rings[i]) for i in ids]
tree = STRtree(shapes)
index = {id(s): k for k, s in enumerate(shapes)}


def others(k, geometry):
    for c in tree.query(geometry):
        j = int(c) if not hasattr(c, "geom_type") else index[id(c)]
        if j != k and sublayer[ids[j]] == sublayer[ids[k]]:
            yield j


out = []
for k, d in enumerate(shapes):
    if d.is_empty:
        continue
    same = any(shapes[j].symmetric_difference(d).area < EPS * d.length for j in others(k, d))
    exact = any(shapes[j].covers(d) for j in others(k, d))
    small = d.buffer(-EPS)
    shrunk = small.is_empty or any(shapes[j].covers(small) for j in others(k, small))
    grown = any(shapes[j].covers(d.buffer(EPS)) for j in others(k, d.buffer(EPS)))
    if same or shrunk != exact or grown != exact:
        out.append(ids[k] + " ?")
    else:
        out.append(ids[k] + (" 1" if exact else " 0"))
with open(sys.argv[2], "w") as f:
    f.write("\n".join(out) + "\n")
