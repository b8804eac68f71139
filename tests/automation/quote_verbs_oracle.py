#!/usr/bin/python3
"""Independent answers for the quote form's measurement verbs on real boards.

  spacing <polygons file>   one line per board layer: "<layer> <distance>", the least distance
                            between two different groups of the layer (shapely, GEOS), or
                            "<layer> none" for fewer than two groups. Arcs are densified into
                            chords at most 0.25 units inside the circle.
  holes <file>              the file holds "x y diameter" lines; prints "<closest> <pairs>":
                            the least centre distance of two holes (rounded), and the number of
                            pairs whose centres lie within (d1 + 1 + d2) // 2 (brute force).
  edge <ring file> <polygons file>...   the least distance from the outline ring (the first
                            group of the ring file) to the boundary of any group of the files.
"""

import math
import struct
import sys

from shapely.geometry import Polygon

ARC_MARKER = 0x7FFFFFFF


def arc_points(a, b, centre, radius, ccw):
    """Points strictly between a and b along the arc (clockwise unless ccw)."""
    cx, cy = centre
    a0 = math.atan2(a[1] - cy, a[0] - cx)
    a1 = math.atan2(b[1] - cy, b[0] - cx)
    if ccw:
        while a1 <= a0:
            a1 += 2 * math.pi
    else:
        while a1 >= a0:
            a1 -= 2 * math.pi
    sweep = a1 - a0
    if radius <= 0.5:
        return []
    step = 2 * math.acos(max(-1.0, 1 - 0.25 / radius))
    n = max(1, int(math.ceil(abs(sweep) / step)))
    return [(cx + radius * math.cos(a0 + sweep * k / n), cy + radius * math.sin(a0 + sweep * k / n))
            for k in range(1, n)]


def ring_points(words):
    verts = []  # (point, arc info of the edge leaving it or None)
    i = 0
    while i < len(words):
        if words[i] == ARC_MARKER:
            cx, cy, r, flags, x, y = words[i + 1:i + 7]
            verts.append(((x, y), (cx, cy, r, flags)))
            i += 7
        else:
            verts.append(((words[i], words[i + 1]), None))
            i += 2
    pts = []
    for k, (p, arc) in enumerate(verts):
        pts.append(p)
        if arc:
            q = verts[(k + 1) % len(verts)][0]
            cx, cy, r, flags = arc
            pts.extend(arc_points(p, q, (cx, cy), r, bool(flags & 2)))
    return pts


def read_polygons(path):
    data = open(path, "rb").read()
    end = data.index(b"\0")
    assert data[:end] == b"Korvath polygons file V1\r\n", data[:end]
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
        groups = []
        for _ in range(i32()):
            rings = []
            for _ in range(i32()):
                used = i32()
                i32()
                i32()
                words = list(struct.unpack_from("<%di" % used, data, pos))
                pos += 4 * used
                rings.append(ring_points(words))
            i32()
            rings = [r for r in rings if len(r) >= 3]
            if rings:
                poly = Polygon(rings[0], rings[1:])
                if not poly.is_valid:
                    poly = poly.buffer(0)
                groups.append(poly)
        layers.setdefault(layer, []).extend(groups)
    return layers


def least_distance(groups):
    order = sorted(groups, key=lambda g: g.bounds[0])
    best = math.inf
    for i, g in enumerate(order):
        gb = g.bounds
        for h in order[i + 1:]:
            hb = h.bounds
            if hb[0] - gb[2] >= best:
                break
            dx = max(0.0, hb[0] - gb[2], gb[0] - hb[2])
            dy = max(0.0, hb[1] - gb[3], gb[1] - hb[3])
            if math.hypot(dx, dy) >= best:
                continue
            best = min(best, g.distance(h))
    return best


def main(argv):
    if argv[1] == "spacing":
        for layer, groups in sorted(read_polygons(argv[2]).items()):
            d = least_distance(groups) if len(groups) >= 2 else math.inf
            print("%d %s" % (layer, "none" if d == math.inf else "%.3f" % d))
    elif argv[1] == "holes":
        holes = [tuple(int(v) for v in line.split()) for line in open(argv[2]) if line.strip()]
        best = math.inf
        pairs = 0
        for i in range(len(holes)):
            xi, yi, di = holes[i]
            for j in range(i):
                xj, yj, dj = holes[j]
                d = round(math.hypot(xi - xj, yi - yj))
                best = min(best, d)
                if d <= (di + 1 + dj) // 2:
                    pairs += 1
        print("%s %d" % ("none" if best == math.inf else "%d" % best, pairs))
    elif argv[1] == "edge":
        ring = next(iter(read_polygons(argv[2]).values()))[0].exterior
        best = math.inf
        for path in argv[3:]:
            for groups in read_polygons(path).values():
                for g in groups:
                    best = min(best, ring.distance(g.boundary))
        print("%.3f" % best)


if __name__ == "__main__":
    main(sys.argv)
