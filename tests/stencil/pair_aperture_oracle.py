#!/usr/bin/python3
"""Shapely's check of stencil apertures made on a real board's paste pads.

Input lines (one per aperture): case name, the pad's box x1 y1 x2 y2, 1 when the pad pair stands
vertically (else 0), then the aperture outline's vertex-array words. For every case the sizes are
worked out here from the pad box and the case's fixed reduce/expand and shape percentages, the
aperture's outline is rebuilt from the homebase vertex tables (or as the W x H rectangle) and its
area compared with the program's polygon; the program's polygon must lie inside the pad grown by
the case's expand amount (plus one unit of rounding).

Arguments: the file, the database units per mil. Prints "checked N", then one line per failure.
"""

import math
import sys

from shapely.geometry import Polygon, box

ARC_MARKER = 0x7FFFFFFF
MIL = int(sys.argv[2]) if len(sys.argv) > 2 else 1000  # database units per mil

# case: (left, right, bottom, top) as percent of the pad (or absolute units when given as a
# tuple ("abs", v)), shape percentages, expand amount in units.
CASES = {
    "homebase": dict(reduce=(-5, -5, -5, -5), nose=30, shoulder=40),
    "inverted": dict(reduce=(-5, -5, -5, -5), nose=20, depth=30, feet=20),
    "v": dict(reduce=(-5, -5, -5, -5), depth=30, feet=20),
    "dcode": dict(reduce=(-10, -10, -10, -10)),
    "component": dict(reduce=(-10, 0, -5, -5)),
    "expanded": dict(reduce=(("abs", 2 * MIL),) * 4, expand=2 * MIL),
}


def round_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def amount(spec, base):
    if isinstance(spec, tuple):
        return spec[1]
    return round_away(base * spec / 100.0)


def trunc_half(v):
    return int(v / 2)


def expected_outline(case, along, across):
    p = CASES[case]
    left, right, bottom, top = (amount(s, b) for s, b in zip(p["reduce"], (along, along, across, across)))
    W = along + left + right
    H = across + bottom + top
    hw, hh = trunc_half(W), trunc_half(H)
    if case == "homebase":
        N = round_away(H * p["nose"] / 100.0)
        S = round_away(W * p["shoulder"] / 100.0)
        hn = trunc_half(N)
        pts = [(-hw, hh), (S - hw, hh), (hw, hn), (hw, -hn), (S - hw, -hh), (-hw, -hh)]
    elif case == "inverted":
        N = round_away(H * p["nose"] / 100.0)
        S = round_away(W * p["depth"] / 100.0)
        F = round_away(H * p["feet"] / 100.0)
        hn, m = trunc_half(N), min(F, S)
        pts = [(-hw, hh), (hw, hh), (hw, hh - F), (hw - m, hh - F), (hw - S, hn), (hw - S, -hn),
               (hw - m, F - hh), (hw, F - hh), (hw, -hh), (-hw, -hh)]
    elif case == "v":
        S = round_away(W * p["depth"] / 100.0)
        F = round_away(H * p["feet"] / 100.0)
        pts = [(-hw, hh), (hw, hh), (hw, hh - F), (hw - S, 0), (hw, F - hh), (hw, -hh), (-hw, -hh)]
    else:
        pts = [(0, 0), (W, 0), (W, H), (0, H)]
    return Polygon(pts)


def ring(words):
    """The outline's points, an arc vertex densified from its centre and radius."""
    pts = []
    i = 0
    while i < len(words):
        if words[i] == ARC_MARKER:
            cx, cy, r, flags, x, y = words[i + 1:i + 7]
            pts.append((x, y, (cx, cy, r, flags & 2)))
            i += 7
        else:
            pts.append((words[i], words[i + 1], None))
            i += 2
    out = []
    for k, (x, y, arc) in enumerate(pts):
        out.append((x, y))
        if arc:
            cx, cy, r, ccw = arc
            nx, ny, _ = pts[(k + 1) % len(pts)]
            a0 = math.atan2(y - cy, x - cx)
            a1 = math.atan2(ny - cy, nx - cx)
            d = a1 - a0
            if ccw:
                while d <= 0:
                    d += 2 * math.pi
            else:
                while d >= 0:
                    d -= 2 * math.pi
            steps = max(2, int(abs(d) / (math.pi / 256)))
            for s in range(1, steps):
                t = a0 + d * s / steps
                out.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return Polygon(out)


def main(path):
    checked = 0
    failures = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            case = fields[0]
            x1, y1, x2, y2, vertical = (int(v) for v in fields[1:6])
            words = [int(v) for v in fields[6:]]
            got = ring(words)
            w, h = x2 - x1, y2 - y1
            along, across = (h, w) if vertical else (w, h)
            want = expected_outline(case, along, across)
            e = CASES[case].get("expand", 0)
            grown = box(x1 - e - 1, y1 - e - 1, x2 + e + 1, y2 + e + 1)
            checked += 1
            if not got.is_valid:
                failures.append("%s at %d %d: invalid outline" % (case, x1, y1))
            elif not grown.contains(got):
                failures.append("%s at %d %d: outside its pad" % (case, x1, y1))
            elif abs(got.area - want.area) > 1:
                failures.append("%s at %d %d: area %.1f, expected %.1f" %
                                (case, x1, y1, got.area, want.area))
    print("checked", checked)
    for f in failures:
        print(f)


if __name__ == "__main__":
    main(sys.argv[1])
