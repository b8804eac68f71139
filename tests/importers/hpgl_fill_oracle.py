#!/usr/bin/env python3
"""Oracle of the HP-GL fixture test: reads a plot of the plain kind that converters write (IN, IP,
SC, PA, PR, PU, PD, PM, FP, EP, PW and plotter control), and prints three numbers: the polygons
that its solid fills make by the even-odd rule, or the non-zero one for FP1 (each fill's area by
shapely: the rings' noded linework polygonized, the faces an odd number of ring crossings away
from the outside, or of winding number other than 0, kept and united; pieces meeting at a point
only are separate polygons), their area in square millimetres,
and the pen strokes of non-zero length that it draws (PD outside polygon mode and EP's edges)."""
import re
import sys

from shapely.geometry import LineString, MultiPolygon, Polygon
from shapely.ops import polygonize, unary_union

PLOTTER_UNIT_MM = 0.025


def winding(rings, x, y):
    """The rings' winding number about (x, y), and how many times a ray to +x crosses them."""
    w, crossings = 0, 0
    for ring in rings:
        n = len(ring)
        for i in range(n):
            ax, ay = ring[i - 1]
            bx, by = ring[i]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                crossings += 1
                w += 1 if by > ay else -1
    return w, crossings


def fill(rings, nonzero):
    lines = []
    for ring in rings:
        for i in range(len(ring)):
            a, b = ring[i - 1], ring[i]
            if a != b:
                lines.append(LineString([a, b]))
    if not lines:
        return []
    kept = []
    for face in polygonize(unary_union(lines)):
        p = face.representative_point()
        w, crossings = winding(rings, p.x, p.y)
        if (w != 0) if nonzero else (crossings % 2 == 1):
            kept.append(face)
    if not kept:
        return []
    area = unary_union(kept)
    if isinstance(area, Polygon):
        return [area]
    return [g for g in area.geoms if isinstance(g, Polygon)]


def main():
    text = open(sys.argv[1], "rb").read().decode("latin-1")
    scale = None  # (p1x, p1y, sx, sy, xmin, ymin)
    p1, p2 = (0.0, 0.0), (10000.0, 7500.0)
    absolute, down = True, False
    ux = uy = 0.0
    cur = (0.0, 0.0)
    poly_mode = False
    subs = []
    polygons, area, strokes = 0, 0.0, 0

    def to_mm(x, y):
        if scale:
            x = scale[0] + (x - scale[4]) * scale[2]
            y = scale[1] + (y - scale[5]) * scale[3]
        return (x * PLOTTER_UNIT_MM, y * PLOTTER_UNIT_MM)

    for m in re.finditer(r"([A-Z]{2})([^A-Z;]*)", text.upper()):
        name = m.group(1)
        args = [float(v) for v in re.findall(r"[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?", m.group(2))]
        if name in ("IN", "DF"):
            scale, absolute = None, True
            p1, p2 = (0.0, 0.0), (10000.0, 7500.0)
            if name == "IN":
                down = False
        elif name == "IP" and len(args) == 4:
            p1, p2 = (args[0], args[1]), (args[2], args[3])
        elif name == "SC":
            if len(args) >= 4:
                xmin, xmax, ymin, ymax = args[:4]
                sx = (p2[0] - p1[0]) / (xmax - xmin)
                sy = (p2[1] - p1[1]) / (ymax - ymin)
                s = min(abs(sx), abs(sy))  # isotropic, the import's default
                scale = (p1[0], p1[1], s if sx > 0 else -s, s if sy > 0 else -s, xmin, ymin)
            else:
                scale = None
        elif name in ("PA", "PR", "PU", "PD"):
            if name in ("PA", "PR"):
                absolute = name == "PA"
            else:
                down = name == "PD"
            for i in range(0, len(args) - 1, 2):
                x, y = args[i], args[i + 1]
                if not absolute:
                    x, y = x + ux, y + uy
                ux, uy = x, y
                p = to_mm(x, y)
                if poly_mode:
                    if not down and len(subs[-1]) == 1:
                        subs[-1][0] = p
                    else:
                        subs[-1].append(p)
                elif down and p != cur:
                    strokes += 1
                cur = p
        elif name == "PM":
            n = int(args[0]) if args else 0
            if n == 0 and not poly_mode:
                poly_mode = True
                subs = [[cur]]
            elif n == 1 and poly_mode:
                subs.append([cur])
            elif n == 2 and poly_mode:
                poly_mode = False
        elif name == "FP" and not poly_mode:
            rings = []
            for sub in subs:
                ring = [sub[0]]
                for p in sub[1:]:
                    if p != ring[-1]:
                        ring.append(p)
                while len(ring) > 1 and ring[-1] == ring[0]:
                    ring.pop()
                if len(ring) >= 3:
                    rings.append(ring)
            pieces = fill(rings, bool(args) and int(args[0]) == 1)
            polygons += len(pieces)
            area += sum(p.area for p in pieces)
        elif name == "EP" and not poly_mode:
            for sub in subs:
                ring = sub + [sub[0]]
                strokes += sum(1 for a, b in zip(ring, ring[1:]) if a != b)
    print(polygons, "%.6f" % area, strokes)


main()
