#!/usr/bin/python3
"""Independent areas (shapely) for the Replace With Fill and Replace With Overlaps tests.

The input file holds polygon groups and traces, one a line:

  G <place>                a new group at a place (layer and sublayer as one word)
  R x y x y ...            a ring of the current group: the outline first, then its holes
  T x1 y1 x2 y2 radius     a trace with round ends
  L radius x y x y ...     an arc as a polyline, with round ends

`fill` prints two numbers: the share of the traces' area that lies outside the groups, and the
share of the groups' opening by the traces' radius (shrunk by it, grown back) that the traces
cover. `overlaps` prints the sum over every pair of groups at the same place of the area they
share, and the number of pairs that share some.
"""

import sys
import warnings

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union
from shapely.strtree import STRtree


def read(path):
    groups = []  # (place, [rings])
    traces = []  # (x1, y1, x2, y2, r)
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "G":
                groups.append((words[1], []))
            elif words[0] == "R":
                v = [float(w) for w in words[1:]]
                groups[-1][1].append(list(zip(v[0::2], v[1::2])))
            elif words[0] == "T":
                x1, y1, x2, y2, r = (float(w) for w in words[1:6])
                traces.append((r, [(x1, y1), (x2, y2)]))
            elif words[0] == "L":
                v = [float(w) for w in words[2:]]
                traces.append((float(words[1]), list(zip(v[0::2], v[1::2]))))
    polygons = []
    for place, rings in groups:
        p = Polygon(rings[0], rings[1:])
        # A ring that touches itself is read as the area it encloses.
        polygons.append((place, p if p.is_valid else p.buffer(0)))
    return polygons, traces


def stroke(r, points):
    if all(p == points[0] for p in points):
        return Point(points[0]).buffer(r, 32)
    return LineString(points).buffer(r, 32)


def fill(polygons, traces):
    shapes = unary_union([p for _, p in polygons])
    strokes = unary_union([stroke(*t) for t in traces])
    radius = traces[0][0]
    opening = unary_union([p.buffer(-radius, 32).buffer(radius, 32) for _, p in polygons])
    outside = strokes.difference(shapes).area / strokes.area
    covered = strokes.intersection(opening).area / opening.area
    print(f"{outside:.9f} {covered:.9f}")


def overlaps(polygons):
    total = 0.0
    pairs = 0
    places = {}
    for place, p in polygons:
        places.setdefault(place, []).append(p)
    for shapes in places.values():
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            tree = STRtree(shapes)
        index = {id(s): k for k, s in enumerate(shapes)}
        for i, a in enumerate(shapes):
            for found in tree.query(a):
                # Shapely 1.8 answers geometries, 2.0 their indexes.
                j = index[id(found)] if hasattr(found, "geom_type") else int(found)
                if j <= i:
                    continue
                shared = a.intersection(shapes[j]).area
                if shared > 0:
                    total += shared
                    pairs += 1
    print(f"{total:.3f} {pairs}")


def main():
    polygons, traces = read(sys.argv[2])
    if sys.argv[1] == "fill":
        fill(polygons, traces)
    else:
        overlaps(polygons)


if __name__ == "__main__":
    main()
