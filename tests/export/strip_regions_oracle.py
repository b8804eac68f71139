#!/usr/bin/python3
"""Checks the strips of a strip export with shapely against the layer's region export.

Usage: strip_regions_oracle.py STRIPS REGIONS
Both files are RS-274X as the program writes them (absolute coordinates, leading zeros omitted).
First one line per G36 .. G37 block of STRIPS, in file order, made by the rules of
scripts/strip_regions.cjs (which reads the file with @tracespace/parser): its number of contours,
its number of vertices (contour starts and segment ends, arcs by their end points) and twice the
absolute area through those vertices, in file units squared. Then one JSON line:
  regions        the number of blocks in STRIPS
  multi_contour  blocks with more than one contour (a strip must have no hole)
  invalid        strips whose contour crosses itself (shapely finds them invalid, and its
                 buffer(0) changes their area)
  touching       strips that shapely finds invalid only because their contour touches itself
                 at a point (a hole of the polygon touching its outline there stays so)
  area_sum       the sum of the strips' exact areas (arcs as arcs)
  layer_area     the exact area of REGIONS: dark blocks added, clear blocks taken away (the
                 program's holes lie inside their own outlines)
  union_area     the area of the strips' union (arcs flattened), equal to the sum when no two
                 overlap
  arcs           whether either file draws arcs
Validity and the union are measured with the arcs flattened in steps of at most half a degree
(G75 centres signed, G74 centres the quarter-arc choice of signs).
"""
import json
import math
import re
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union

COORD = re.compile(r"(?:G0?([123]))?(?:X(-?\d+))?(?:Y(-?\d+))?(?:I(-?\d+))?(?:J(-?\d+))?D0?([12])\*")


def arc_points(start, end, offset, cw, full_arcs):
    """The points after `start` up to `end` along the arc (the end included)."""
    if full_arcs:
        centres = [(start[0] + offset[0], start[1] + offset[1])]
    else:
        centres = [(start[0] + sx * offset[0], start[1] + sy * offset[1])
                   for sx in (-1, 1) for sy in (-1, 1)]
    best = None
    for c in centres:
        r0 = math.dist(start, c)
        r1 = math.dist(end, c)
        a0 = math.atan2(start[1] - c[1], start[0] - c[0])
        a1 = math.atan2(end[1] - c[1], end[0] - c[0])
        sweep = (a0 - a1) if cw else (a1 - a0)
        sweep %= 2 * math.pi
        if sweep == 0 and full_arcs:
            sweep = 2 * math.pi
        if not full_arcs and sweep > math.pi / 2 + 1e-6:
            continue
        score = abs(r0 - r1)
        if best is None or score < best[0]:
            best = (score, c, r0, a0, sweep)
    if best is None:
        return [end], 0.0
    _, c, r, a0, sweep = best
    # The area between the chord and the arc, counted the way the contour runs.
    segment = (r * r / 2) * (sweep - math.sin(sweep)) * (-1 if cw else 1)
    steps = max(1, int(math.ceil(sweep / math.radians(0.5))))
    out = []
    for k in range(1, steps):
        a = a0 + (-1 if cw else 1) * sweep * k / steps
        out.append((c[0] + r * math.cos(a), c[1] + r * math.sin(a)))
    out.append(end)
    return out, segment


def read_regions(path):
    """The G36 blocks of a file: (dark, contours, flattened contours, exact signed area) with
    each contour a list of points, and whether the file draws arcs."""
    with open(path, newline="") as f:
        text = f.read()
    out = []
    dark = True
    x = y = 0
    region = flat = None
    arcs = False
    mode = 1
    full_arcs = False
    for block in re.split(r"\r?\n", text):
        if "G75" in block:
            full_arcs = True
        elif "G74" in block:
            full_arcs = False
        if "%LPC" in block:
            dark = False
        elif "%LPD" in block:
            dark = True
        if "G36" in block:
            region, flat, segments = [], [], 0.0
            continue
        if "G37" in block:
            if region is not None:
                out.append((dark, region, flat, signed_twice_area(region) / 2 + segments))
            region = flat = None
            continue
        m = COORD.search(block)
        if not m:
            continue
        if m.group(1):
            mode = int(m.group(1))
            arcs = arcs or mode != 1
        start = (x, y)
        if m.group(2) is not None:
            x = int(m.group(2))
        if m.group(3) is not None:
            y = int(m.group(3))
        if region is None:
            continue
        p = (x, y)
        if m.group(6) == "2" or not region:
            region.append([p])
            flat.append([p])
        else:
            contour = region[-1]
            if p != contour[0] and p != contour[-1]:
                contour.append(p)
            if mode == 1:
                flat[-1].append(p)
            else:
                offset = (int(m.group(4) or 0), int(m.group(5) or 0))
                points, segment = arc_points(start, p, offset, mode == 2, full_arcs)
                flat[-1].extend(points)
                segments += segment
    return out, arcs


def signed_twice_area(region):
    total = 0
    for c in region:
        for k in range(len(c)):
            p, q = c[k], c[(k + 1) % len(c)]
            total += p[0] * q[1] - q[0] * p[1]
    return total


def twice_area(region):
    return abs(signed_twice_area(region))


def polygon(flat):
    rings = []
    for c in flat:
        ring = [q for k, q in enumerate(c) if k == 0 or q != c[k - 1]]
        while len(ring) > 1 and ring[0] == ring[-1]:
            ring.pop()
        rings.append(ring)
    if not rings or len(rings[0]) < 3:
        return None
    return Polygon(rings[0], [r for r in rings[1:] if len(r) >= 3])


def main():
    strips, strip_arcs = read_regions(sys.argv[1])
    regions, region_arcs = read_regions(sys.argv[2])
    for _, region, _, _ in strips:
        print(len(region), sum(len(c) for c in region), twice_area(region))
    pieces = []
    multi = invalid = touching = 0
    area_sum = 0.0
    for _, region, flat, area in strips:
        if len(region) != 1:
            multi += 1
        area_sum += abs(area)
        p = polygon(flat)
        if p is None:
            invalid += 1
            continue
        if not p.is_valid:
            mended = p.buffer(0)
            if abs(mended.area - p.area) > 1e-6 * p.area:
                invalid += 1
            else:
                touching += 1
            p = mended
        pieces.append(p)
    layer_area = sum(abs(area) if dark else -abs(area) for dark, _, _, area in regions)
    print(json.dumps({
        "regions": len(strips),
        "multi_contour": multi,
        "invalid": invalid,
        "touching": touching,
        "area_sum": area_sum,
        "union_area": unary_union(pieces).area if pieces else 0.0,
        "layer_area": layer_area,
        "arcs": strip_arcs or region_arcs,
    }))


main()
