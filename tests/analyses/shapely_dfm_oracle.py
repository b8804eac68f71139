#!/usr/bin/python3
# Distances between the copper areas of a layer for the DFM tests, by shapely (GEOS).
# Input (stdin): one line per area, "G <rings> <n> <x y>... ..." (outline first, then holes),
# then query lines:
#   PAIRS <limit>  -> one line "i j distance" per pair of areas closer than the limit
#   PAIRPOINTS <limit> -> the same pairs as "x1 y1 x2 y2 distance", the nearest points of the
#                     two areas (x1 y1 on the first)
#   NEAR <x> <y>   -> one line: "i distance" of the areas within 5 units of the point
#   WIDTH <x1> <y1> <x2> <y2> -> one line "e1 e2 c": each end's distance to the nearest area
#                     boundary and 1 when the segment, its ends pulled in by 2 units, runs
#                     inside one area (else 0)
#   CLOSING <r> <x> <y> -> one line "i" per area whose closing by r (grown by r, then shrunk
#                     by r) covers the point while the area itself holds it at most on its
#                     boundary (within one unit): the point lies in a gap the closing fills
#   HOLE <x> <y> <r> <reach> -> one line "holder ring other" for the drilled disc of radius r:
#                     holder the area that holds the centre (-1 for none), ring the distance of
#                     the disc from that area's boundary (outline and holes; negative when the
#                     disc crosses it), other the smallest distance of the disc from every other
#                     area within the reach of its edge (negative when it overlaps one; 1e18
#                     for none). A disc's distance is its centre's less the radius: exact.
import sys

from shapely.geometry import LineString, Polygon, box
from shapely.ops import nearest_points
from shapely.prepared import prep
from shapely.strtree import STRtree

# Segments per run of a ring in the PAIRS search.
PIECE = 32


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
    # An area's boundary and its prepared form, made once: shapely builds a boundary anew at
    # each use and an unprepared covers() builds the whole area's graph, which on a plane of a
    # thousand holes took seconds a query.
    boundaries = {}
    prepared = {}

    def boundary(g):
        k = id(g)
        if k not in boundaries:
            boundaries[k] = g.boundary
        return boundaries[k]

    def covers(g, other):
        k = id(g)
        if k not in prepared:
            prepared[k] = prep(g)
        return prepared[k].covers(other)

    out = []
    rings = None
    closings = {}
    for q in queries:
        if q[0] in ("PAIRS", "PAIRPOINTS"):
            # Areas do not overlap, so the distance of two is that of their boundary rings.
            # GEOS measures two lines by comparing every segment of one with every segment of
            # the other, so each ring is cut into runs of PIECE segments and runs are compared
            # where their boxes come within the limit: two segments closer than the limit lie
            # in runs whose boxes are, so the smallest run distance below the limit is the
            # rings' distance exactly. (The runs' boxes come from their points: shapely's
            # bounds are slow to read.)
            limit = float(q[1])
            if rings is None:
                rings, owner, bounds = [], [], []
                for i, a in enumerate(areas):
                    for r in [a.exterior] + list(a.interiors):
                        c = list(r.coords)
                        for s in range(0, len(c) - 1, PIECE):
                            run = c[s:s + PIECE + 1]
                            rings.append(LineString(run))
                            owner.append(i)
                            xs, ys = [p[0] for p in run], [p[1] for p in run]
                            bounds.append((min(xs), min(ys), max(xs), max(ys)))
                ring_tree = STRtree(rings)
                ring_index = {id(r): k for k, r in enumerate(rings)}
            best = {}
            for k, r in enumerate(rings):
                x1, y1, x2, y2 = bounds[k]
                for s in ring_tree.query(box(x1 - limit, y1 - limit, x2 + limit, y2 + limit)):
                    i, j = owner[k], owner[ring_index[id(s)]]
                    if i >= j:
                        continue
                    d = r.distance(s)
                    if d < limit and d < best.get((i, j), (limit,))[0]:
                        best[(i, j)] = (d, r, s)
            for (i, j), (d, r, s) in sorted(best.items(), key=lambda item: item[0]):
                if q[0] == "PAIRS":
                    out.append("%d %d %.6f" % (i, j, d))
                else:
                    a, b = nearest_points(r, s)
                    out.append("%.1f %.1f %.1f %.1f %.6f" % (a.x, a.y, b.x, b.y, d))
        elif q[0] == "NEAR":
            from shapely.geometry import Point
            p = Point(float(q[1]), float(q[2]))
            for b in tree.query(p.buffer(5.0)):
                out.append("%d %.6f" % (index[id(b)], b.distance(p)))
        elif q[0] == "WIDTH":
            from shapely.geometry import Point
            x1, y1, x2, y2 = (float(v) for v in q[1:5])
            a, b = Point(x1, y1), Point(x2, y2)
            ends = []
            for e in (a, b):
                near = tree.query(e.buffer(5.0))
                ends.append(min(boundary(g).distance(e) for g in near) if near else 1e18)
            length = a.distance(b)
            inside = 0
            if length > 4:
                f = 2.0 / length
                seg = LineString([(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f),
                                  (x2 - (x2 - x1) * f, y2 - (y2 - y1) * f)])
                inside = int(any(covers(g, seg) for g in tree.query(seg)))
            out.append("%.3f %.3f %d" % (ends[0], ends[1], inside))
        elif q[0] == "CLOSING":
            from shapely.geometry import Point
            r = float(q[1])
            p = Point(float(q[2]), float(q[3]))
            for b in tree.query(p.buffer(2 * r)):
                i = index[id(b)]
                d = b.distance(p)
                if d > r or (d == 0 and boundary(b).distance(p) > 1.0):
                    continue
                if (i, r) not in closings:
                    closings[(i, r)] = b.buffer(r).buffer(-r)
                if closings[(i, r)].covers(p):
                    out.append("%d" % i)
        elif q[0] == "HOLE":
            from shapely.geometry import Point
            x, y, r, reach = (float(v) for v in q[1:5])
            c = Point(x, y)
            holder, ring, other = -1, 1e18, 1e18
            for b in tree.query(c.buffer(r + reach, 64)):
                i = index[id(b)]
                if holder < 0 and covers(b, c):
                    holder = i
                    ring = boundary(b).distance(c) - r
                else:
                    other = min(other, b.distance(c) - r)
            out.append("%d %.3f %.3f" % (holder, ring, other))
        out.append("END")
    sys.stdout.write("\n".join(out) + "\n")


main()
