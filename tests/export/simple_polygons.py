#!/usr/bin/python3
"""Checks polygons with shapely: each line of the file is one ring, "x y x y ...".

Usage: simple_polygons.py FILE
Prints one JSON line: the ring count, how many shapely finds invalid (not simple), the sum of
their areas and the area of their union (equal when no two overlap).
"""
import json
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union

rings = []
with open(sys.argv[1]) as f:
    for line in f:
        v = [float(t) for t in line.split()]
        if len(v) >= 6:
            rings.append(Polygon(list(zip(v[0::2], v[1::2]))))
valid = [p for p in rings if p.is_valid]
print(json.dumps({
    "rings": len(rings),
    "invalid": len(rings) - len(valid),
    "sum": sum(p.area for p in rings),
    "union": unary_union(valid).area if valid else 0.0,
}))
