#!/usr/bin/python3
"""Shapely's view of triangulated region groups. Input (file named first), per group:

  G                      a new group
  O <n> <x y>...         its outline ring;  H <n> <x y>...  a hole ring
  C <x> <y>              the centroid of one triangle made of it

Output (file named second): one line per group, "<shapely area> <centroids not inside>".
"""

import sys
import warnings

from shapely.geometry import Point, Polygon

warnings.simplefilter("ignore")


def ring(w):
    n = int(w[0])
    return [(float(w[1 + 2 * i]), float(w[2 + 2 * i])) for i in range(n)]


groups = []
with open(sys.argv[1]) as f:
    for line in f:
        w = line.split()
        if not w:
            continue
        if w[0] == "G":
            groups.append({"outline": None, "holes": [], "centroids": []})
        elif w[0] == "O":
            groups[-1]["outline"] = ring(w[1:])
        elif w[0] == "H":
            groups[-1]["holes"].append(ring(w[1:]))
        elif w[0] == "C":
            groups[-1]["centroids"].append((float(w[1]), float(w[2])))
out = []
for g in groups:
    poly = Polygon(g["outline"], g["holes"])
    outside = sum(1 for c in g["centroids"] if not poly.contains(Point(c)))
    out.append("%.6f %d" % (poly.area, outside))
with open(sys.argv[2], "w") as f:
    f.write("\n".join(out) + "\n")
