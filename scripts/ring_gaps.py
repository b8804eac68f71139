#!/usr/bin/python3
"""The least distance between two rings of one merged copper polygon of a Gerber layer, as
shapely (GEOS) measures it: the layer's dark objects (scripts/gerber_objects.cjs, from
@tracespace/parser's reading) are made shapes, round ends and flashes as polygons of 512 sides
with their corners on the true circles, a flash's hole cut from its own flash only; the union of
all of them is taken; then for each polygon every pair of its rings (outline and holes of more
than 0.01 square mil) is measured, and the pairs within 1 mil of the least are measured again from
the objects near them as polygons of 32768 sides. Prints one line, in inches:

    <file name> <least distance> <x1> <y1> <x2> <y2>

with the two nearest points, or "<file name> -" when no polygon has a hole.

    ring_gaps.py <objects file> <file name>"""
import sys

from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import nearest_points, unary_union

from object_lines import read_objects

SEGMENTS = 128  # per quarter circle
FINE_SEGMENTS = 8192  # per quarter circle, near the least gaps
SLIVER_AREA = 1e-8  # square inches: 0.01 square mil


LINES = []  # the object lines, in the order of the shapes


def shape_of(f, segments):
    kind, sx, sy, hole = TOOLS[f[1]]
    if f[0] == 'F':
        x, y = float(f[2]), float(f[3])
        if kind == 'C':
            s = Point(x, y).buffer(sx / 2, segments)
        else:
            s = box(x - sx / 2, y - sy / 2, x + sx / 2, y + sy / 2)
        if hole > 0:
            s = s.difference(Point(x, y).buffer(hole / 2, segments))
        return s
    xa, ya, xb, yb = map(float, f[2:6])
    if kind == 'C':
        if (xa, ya) == (xb, yb):
            return Point(xa, ya).buffer(sx / 2, segments)
        return LineString([(xa, ya), (xb, yb)]).buffer(sx / 2, segments)
    if xa != xb and ya != yb:
        sys.exit('a rectangle drawn off the axes')
    return box(min(xa, xb) - sx / 2, min(ya, yb) - sy / 2, max(xa, xb) + sx / 2,
               max(ya, yb) + sy / 2)


TOOLS = {}


def shapes(objects, segments):
    tools, lines = read_objects(objects)
    TOOLS.update(tools)
    for f in lines:
        LINES.append(f)
        yield shape_of(f, segments)


def ring_pairs(polygon):
    """Each pair of the polygon's rings (holes of no area left out) with its distance."""
    # A hole of no area is where two round shapes coincide on the same circle (a trace's round
    # end filling a pad's hole exactly): the many-sided polygons leave slivers there that the
    # true circles do not.
    rings = [polygon.exterior] + [h for h in polygon.interiors if Polygon(h).area > SLIVER_AREA]
    for i in range(len(rings)):
        for j in range(i + 1, len(rings)):
            yield rings[i].distance(rings[j]), rings[i], rings[j]


def polygons_of(geometry):
    return list(getattr(geometry, 'geoms', [geometry]))


def main():
    objects = list(shapes(sys.argv[1], SEGMENTS))
    candidates = []
    for p in polygons_of(unary_union(objects)):
        for d, a, b in ring_pairs(p):
            candidates.append((d, nearest_points(a, b)))
    if not candidates:
        print(sys.argv[2], '-')
        return
    least = min(c[0] for c in candidates)
    # Where two circles meet tangentially (a trace's round end touching a pad hole's rim) the
    # gap between them grows only with the square of the distance from the touch, so the corners
    # of the polygons move the tip of such a cusp far more than their own deviation from the
    # circle (0.035 mil at 512 sides): every pair within 1 mil of the least is measured again
    # with the objects near it made much finer.
    best = None
    for d, (a, b) in candidates:
        if d > least + 0.001:
            continue
        mid = Point((a.x + b.x) / 2, (a.y + b.y) / 2)
        near = [k for k, o in enumerate(objects) if o.distance(mid) < 0.03]
        fine = unary_union([shape_of(LINES[k], FINE_SEGMENTS) for k in near])
        for p in polygons_of(fine):
            if p.distance(mid) > 0.0001:
                continue
            for d2, ra, rb in ring_pairs(p):
                # Only pairs of holes wholly inside the neighbourhood are the layer's own.
                if ra is p.exterior or rb is p.exterior:
                    continue
                if best is None or d2 < best[0]:
                    pa, pb = nearest_points(ra, rb)
                    best = (d2, pa.x, pa.y, pb.x, pb.y)
        if best is None or d < best[0] - 0.001:
            best = (d, a.x, a.y, b.x, b.y)
    print(sys.argv[2], ' '.join('%.7f' % v for v in best))


if __name__ == '__main__':
    main()
