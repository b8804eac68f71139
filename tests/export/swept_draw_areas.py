#!/usr/bin/python3
"""Shapely's outline of each draw a rectangle sweeps, against the polygons an import made of them.

Input (the file named first), one record a line, in database units:
  "T x1 y1 x2 y2 w h turn": a draw from (x1, y1) to (x2, y2) with a w x h rectangle, which turns
  with the draw when turn is 1 and keeps its own upright turn when it is 0;
  "P x y x y ...": the outline of an imported polygon.
Output: one line per draw, "<shapely area> <area of the nearest polygon> <area of their
symmetric difference>", the nearest polygon being the one whose centroid lies closest to the
draw's middle. The swept outline is the convex hull of the rectangle at both ends (the
Minkowski sum of the segment and the rectangle, both convex).
"""
import math
import sys

from shapely.geometry import MultiPoint, Point, Polygon


def rectangle(x, y, w, h, angle):
    c, s = math.cos(angle), math.sin(angle)
    out = []
    for dx, dy in ((w / 2, h / 2), (-w / 2, h / 2), (-w / 2, -h / 2), (w / 2, -h / 2)):
        out.append((x + dx * c - dy * s, y + dx * s + dy * c))
    return out


draws, polygons = [], []
with open(sys.argv[1]) as f:
    for line in f:
        word = line.split()
        if not word:
            continue
        if word[0] == "T":
            x1, y1, x2, y2, w, h, turn = map(float, word[1:8])
            angle = math.atan2(y2 - y1, x2 - x1) if turn else 0.0
            hull = MultiPoint(rectangle(x1, y1, w, h, angle) + rectangle(x2, y2, w, h, angle))
            draws.append((hull.convex_hull, Point((x1 + x2) / 2, (y1 + y2) / 2)))
        elif word[0] == "P":
            v = list(map(float, word[1:]))
            polygons.append(Polygon(list(zip(v[0::2], v[1::2]))).buffer(0))

for hull, middle in draws:
    nearest = min(polygons, key=lambda p: p.centroid.distance(middle)) if polygons else Polygon()
    print("%.3f %.3f %.3f" % (hull.area, nearest.area, hull.symmetric_difference(nearest).area))
