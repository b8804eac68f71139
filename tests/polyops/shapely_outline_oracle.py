#!/usr/bin/python3
"""Independent element areas for the element-outline cross-checks, computed with shapely.

Reads the Gerber file's own aperture definitions (standard C, R, O and P apertures with their
round or rectangular holes; macros are left unjudged) and the elements the program imported
from it, and writes the area each element covers. Input file lines (database units):

  F <gerber path> <database units per mil>
  P <id> <dcode> <x> <y>                     a flash
  T <id> <dcode> <x1> <y1> <x2> <y2>         a straight draw
  A <id> <dcode> <cx> <cy> <sx> <sy> <ex> <ey> <full>   a clockwise arc draw (full: 1 a circle)
  G <id> <rings> (<n> <x y>...)...           a region: its outline, then its holes (densified)

Output, one line per element: "<id> <area>", or "<id> skip" when the aperture is not modelled.
With a third argument "union": one line, the area and boundary length of the union of all
elements ("skip" when one of them is not modelled). Macros made of regular polygons only
(primitive 5, such as the octagon pads of Eagle plots) are modelled too.
A draw covers its centre line swept by the aperture: a round aperture buffers the line, a
rectangle is the convex hull of the rectangle at both ends of each straight piece.
"""

import math
import re
import sys

from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union

RESOLUTION = 256  # segments per quarter circle in buffers


def read_apertures(path, per_mil):
    text = open(path).read()
    unit = 1000.0 * per_mil  # inch
    if re.search(r"%MOMM\*%", text):
        unit = 1000.0 * per_mil / 25.4
    macros = {}
    for m in re.finditer(r"%AM([A-Za-z_][^*]*)\*([^%]*)%", text):
        body = [p.strip() for p in m.group(2).split("*") if p.strip()]
        # Only macros of regular polygons (primitive 5) are modelled here.
        if body and all(p.startswith("5,") for p in body):
            macros[m.group(1)] = body
    apertures = {}
    for m in re.finditer(r"%ADD(\d+)([A-Za-z_][^,*]*),?([^*]*)\*%", text):
        name, params = m.group(2), m.group(3)
        values = [float(v) for v in params.split("X") if v.strip()] if params else []
        if name in ("C", "R", "O", "P"):
            apertures[int(m.group(1))] = (name, values, unit)
        elif name in macros:
            apertures[int(m.group(1))] = ("M", macro_shape(macros[name], values, unit), unit)
    return apertures


def macro_shape(body, values, unit):
    def value(expr):
        expr = expr.replace("X", "*").replace("x", "*")
        expr = re.sub(r"\$(\d+)", lambda m: repr(values[int(m.group(1)) - 1]), expr)
        return float(eval(expr, {"__builtins__": {}}))
    shapes = []
    for p in body:
        f = [value(x) for x in p.split(",")[1:]]
        _, n, cx, cy, d, rot = f[0], int(f[1]), f[2], f[3], f[4], math.radians(f[5])
        shapes.append(Polygon([((cx + d / 2 * math.cos(2 * math.pi * k / n)) * unit,
                                (cy + d / 2 * math.sin(2 * math.pi * k / n)) * unit)
                               for k in range(n)]))
        from shapely.affinity import rotate
        shapes[-1] = rotate(shapes[-1], rot, origin=(0, 0), use_radians=True)
    return unary_union(shapes)


def hole(values, first, unit):
    rest = values[first:]
    if len(rest) == 1:
        return Point(0, 0).buffer(rest[0] * unit / 2, RESOLUTION)
    if len(rest) == 2:
        w, h = rest[0] * unit, rest[1] * unit
        return box(-w / 2, -h / 2, w / 2, h / 2)
    return None


def flash_shape(aperture):
    name, v, unit = aperture
    if name == "M":
        return v
    if name == "C":
        shape, first = Point(0, 0).buffer(v[0] * unit / 2, RESOLUTION), 1
    elif name == "R":
        w, h = v[0] * unit, v[1] * unit
        shape, first = box(-w / 2, -h / 2, w / 2, h / 2), 2
    elif name == "O":
        w, h = v[0] * unit, v[1] * unit
        r = min(w, h) / 2
        if w >= h:
            core = LineString([(-w / 2 + r, 0), (w / 2 - r, 0)])
        else:
            core = LineString([(0, -h / 2 + r), (0, h / 2 - r)])
        shape = core.buffer(r, RESOLUTION) if core.length > 0 else Point(0, 0).buffer(r, RESOLUTION)
        first = 2
    else:  # P: outer diameter, vertices, rotation
        d, n = v[0] * unit, int(v[1])
        rot = math.radians(v[2]) if len(v) > 2 else 0.0
        shape = Polygon([(d / 2 * math.cos(rot + 2 * math.pi * k / n),
                          d / 2 * math.sin(rot + 2 * math.pi * k / n)) for k in range(n)])
        first = 3
    h = hole(v, first, unit)
    return shape.difference(h) if h is not None else shape


def draw_shape(aperture, points):
    name, v, unit = aperture
    if name == "C":
        r = v[0] * unit / 2
        if len(points) == 2 and points[0] == points[1]:
            return Point(points[0]).buffer(r, RESOLUTION)
        return LineString(points).buffer(r, RESOLUTION)
    if name == "R":
        w, h = v[0] * unit / 2, v[1] * unit / 2
        pieces = []
        for a, b in zip(points, points[1:]):
            corners = [(p[0] + dx, p[1] + dy) for p in (a, b) for dx in (-w, w) for dy in (-h, h)]
            pieces.append(Polygon(corners).convex_hull)
        return unary_union(pieces)
    return None


def arc_points(cx, cy, sx, sy, ex, ey, full):
    r = math.hypot(sx - cx, sy - cy)
    a0 = math.atan2(sy - cy, sx - cx)
    sweep = a0 - math.atan2(ey - cy, ex - cx)
    while sweep <= 0:
        sweep += 2 * math.pi
    if full:
        sweep = 2 * math.pi
    n = max(64, int(math.ceil(sweep * 2048)))
    return [(cx + r * math.cos(a0 - sweep * i / n), cy + r * math.sin(a0 - sweep * i / n))
            for i in range(n + 1)]


def main():
    lines = open(sys.argv[1]).read().split("\n")
    union = len(sys.argv) > 3 and sys.argv[3] == "union"
    shapes = []
    out = []
    apertures = {}
    for line in lines:
        w = line.split()
        if not w:
            continue
        if w[0] == "F":
            apertures = read_apertures(w[1], float(w[2]))
            continue
        ident = w[1]
        geometry = None
        if w[0] == "G":
            rings, k = [], 3
            for _ in range(int(w[2])):
                n = int(w[k])
                vals = [float(x) for x in w[k + 1:k + 1 + 2 * n]]
                rings.append(list(zip(vals[0::2], vals[1::2])))
                k += 1 + 2 * n
            geometry = Polygon(rings[0], rings[1:])
        else:
            aperture = apertures.get(int(w[2]))
            nums = [float(x) for x in w[3:]]
            if aperture is not None:
                if w[0] == "P":
                    shape = flash_shape(aperture)
                    from shapely.affinity import translate
                    geometry = translate(shape, nums[0], nums[1])
                elif w[0] == "T":
                    geometry = draw_shape(aperture, [(nums[0], nums[1]), (nums[2], nums[3])])
                elif w[0] == "A" and aperture[0] == "C":
                    geometry = draw_shape(aperture, arc_points(*nums[:6], int(nums[6])))
        out.append("%s %s" % (ident, "skip" if geometry is None else repr(geometry.area)))
        shapes.append(geometry)
    if union:
        # The union's area and boundary length, or "skip" when an element is not modelled.
        if any(g is None for g in shapes):
            out = ["skip"]
        else:
            merged = unary_union(shapes)
            out = ["%r %r" % (merged.area, merged.boundary.length)]
    open(sys.argv[2], "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
