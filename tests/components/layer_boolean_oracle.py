#!/usr/bin/python3
"""Shapely's answer for the layer Booleans of two layers exported as a polygons file.

Reads the program's polygons file (header text, 0 byte, unit byte, layer blocks of groups of
polygon records, -1); each group becomes a shapely polygon (outline less its holes; an arc
vertex contributes its end point, the arc bulge is densified from its centre and radius).
Prints the areas, in square database units, of: A, B, A or B, A and B, A minus B, where A is
the union of board layer 1's groups and B of board layer 2's.
"""

import math
import struct
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union

ARC_MARKER = 0x7FFFFFFF


def ring_points(words):
    points = []
    i = 0
    pending_arc = None
    while i < len(words):
        if words[i] == ARC_MARKER:
            cx, cy, r, _flags, x, y = words[i + 1:i + 7]
            pending_arc = (cx, cy, r)
            points.append((x, y, pending_arc))
            i += 7
        else:
            points.append((words[i], words[i + 1], None))
            i += 2
    out = []
    n = len(points)
    for k in range(n):
        x, y, arc = points[k]
        out.append((x, y))
        if arc is not None:
            # The arc leaves this vertex towards the next one: the shorter way round.
            cx, cy, r = arc
            nx, ny, _ = points[(k + 1) % n]
            a0 = math.atan2(y - cy, x - cx)
            a1 = math.atan2(ny - cy, nx - cx)
            d = a1 - a0
            while d > math.pi:
                d -= 2 * math.pi
            while d < -math.pi:
                d += 2 * math.pi
            steps = max(2, int(abs(d) / (math.pi / 64)))
            for s in range(1, steps):
                t = a0 + d * s / steps
                out.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return out


def main(path):
    data = open(path, "rb").read()
    end = data.index(b"\0")
    pos = end + 2

    def i32():
        nonlocal pos
        (v,) = struct.unpack_from("<i", data, pos)
        pos += 4
        return v

    layers = {}
    while True:
        layer = i32()
        if layer < 0:
            break
        for _g in range(i32()):
            rings = []
            for _p in range(i32()):
                used = i32()
                i32()
                i32()
                words = list(struct.unpack_from("<%di" % used, data, pos))
                pos += 4 * used
                rings.append(ring_points(words))
            i32()  # tag
            if len(rings[0]) >= 3:
                poly = Polygon(rings[0], [r for r in rings[1:] if len(r) >= 3]).buffer(0)
                layers.setdefault(layer, []).append(poly)
    a = unary_union(layers.get(1, []))
    b = unary_union(layers.get(2, []))
    # One overlay, not three: for areas, |A or B| = |A| + |B| - |A and B| and
    # |A minus B| = |A| - |A and B| (shapely's own overlays agree within 1e-13).
    both = a.intersection(b).area
    for area in (a.area, b.area, a.area + b.area - both, both, a.area - both):
        print("%.17g" % area)


if __name__ == "__main__":
    main(sys.argv[1])
