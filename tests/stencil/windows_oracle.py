#!/usr/bin/python3
"""Shapely's windows of a pad, for the stencil windows tests.

Arguments: xmin ymin xmax ymax gap cx cy diagonal mode nx ny, where the box is the reduced pad
(centred on the origin), cx and cy the counts used along X and Y, diagonal 0 or 1, mode 0
crosshatch, 1 ascending, 2 descending, and nx, ny the model's own counts. The cuts are laid out
from the layout rules (straight cuts at s + gap/2 + i (s + gap) from the start edge; diagonals
from k S / n on one edge to (k + offset) S / n on the other), each a band of width gap that
reaches past the pad. Prints the areas of the pieces left, ascending, one per line.
"""

import math
import sys

from shapely.geometry import LineString, box
from shapely.ops import unary_union


def half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def trunc_half(v):
    return int(v / 2)


def band(p1, p2, gap):
    dx, dy = p2[0] - p1[0], p2[1] - p1[1]
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    # Reaching well past the pad; the band is the stroke's body (its round ends lie outside).
    a = (p1[0] - ux * 4 * gap, p1[1] - uy * 4 * gap)
    b = (p2[0] + ux * 4 * gap, p2[1] + uy * 4 * gap)
    return LineString([a, b]).buffer(gap / 2.0, cap_style=2, join_style=2)


def main():
    xmin, ymin, xmax, ymax, gap, cx, cy, diagonal, mode, nx, ny = map(int, sys.argv[1:12])
    pad = box(xmin, ymin, xmax, ymax)
    w, h = xmax - xmin, ymax - ymin
    cuts = []
    if not diagonal:
        for along_y, n, extent, start in ((True, cy, h, ymin), (False, cx, w, xmin)):
            if n < 2 or (cx <= 1 and cy < 2):
                continue
            s = (extent - (n - 1) * gap) / n
            for i in range(n - 1):
                at = start + half_away(s + gap / 2.0 + i * (s + gap))
                if along_y:
                    cuts.append(band((xmin, at), (xmax, at), gap))
                else:
                    cuts.append(band((at, ymin), (at, ymax), gap))
    else:
        main_y = cy >= cx
        c_main, c_other = (cy, cx) if main_y else (cx, cy)
        n_model = ny if main_y else nx
        extent = h if main_y else w
        shift = trunc_half(extent)
        lo, hi = (xmin, xmax) if main_y else (ymin, ymax)
        directions = {0: (1, 2), 1: (1,), 2: (2,)}[mode]
        for d in directions:
            if d == 1:
                ks, offset = range(-c_other + 1, c_main), c_other
            else:
                ks, offset = range(1, c_main + c_other), -c_other
            for k in ks:
                p1 = half_away(k * extent / n_model) - shift
                p2 = half_away((k + offset) * extent / n_model) - shift
                if main_y:
                    cuts.append(band((lo, p1), (hi, p2), gap))
                else:
                    cuts.append(band((p1, lo), (p2, hi), gap))
    left = pad.difference(unary_union(cuts)) if cuts else pad
    pieces = [left] if left.geom_type == "Polygon" else list(left.geoms)
    for area in sorted(p.area for p in pieces if p.area > 0):
        print("%.3f" % area)


if __name__ == "__main__":
    main()
