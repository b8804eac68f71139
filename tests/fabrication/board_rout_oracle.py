#!/usr/bin/env python3
"""Oracle of the board rout check test on real outlines (shapely, GEOS). The first line of the
file is the board outline ring (x1 y1 x2 y2 ... in database units, arcs densified); every further
line is a query, answered by one line:
  CUT d x y   1 when (x, y) lies, within 2 units, in what a tool of diameter d running inside the
              outline takes off the board (the outline minus its inward buffer by d), else 0
  AWAY x y    the distance of (x, y) from the board (0 inside it)"""
import sys

from shapely.geometry import Point, Polygon


def main():
    with open(sys.argv[1]) as f:
        rows = [row.split() for row in f if row.strip()]
    v = [float(t) for t in rows[0]]
    board = Polygon([(v[i], v[i + 1]) for i in range(0, len(v), 2)])
    if not board.is_valid:
        board = board.buffer(0)
    for q in rows[1:]:
        if q[0] == "CUT":
            d, x, y = float(q[1]), float(q[2]), float(q[3])
            band = board.difference(board.buffer(-d))
            print(1 if band.distance(Point(x, y)) <= 2 else 0)
        elif q[0] == "AWAY":
            print("%.3f" % board.distance(Point(float(q[1]), float(q[2]))))


main()
