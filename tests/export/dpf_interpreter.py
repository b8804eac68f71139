#!/usr/bin/python3
"""A test-only interpreter of Barco DPF text: draws a file into a gray picture.

Written from the statement tables of the DPF format as the program documents them, not from the
program's reader or writer: the header line "U=unit Xx1,x2Yy1,y2", ";" comments, "N%d,name=..."
net lines, aperture definitions "A%d=<text>" (C, D with a hole, S, D ... SR, R, BOX with R=,
THERMAL, O (an octagon X across its flats, flats upright), COMPLEX contours, CONTOUR, BLOCK with
its nested body) each optionally followed by
",REVERSE" (clear), and the statements F (flash), M (move), D (draw), C (arc with ",CW"/",CCW"),
N (net) and V (a text with its strokes in parentheses, relative to the text's point).

Usage: dpf_interpreter.py FILE OUT.png DPI X0 Y0 W H
The picture covers the box of lower-left corner (X0, Y0) and size W x H inches at DPI pixels per
inch; dark pixels (data) are 0, the rest 255. A pixel is dark when at least half of its 4 x 4
samples are; a sample is covered when its centre is.
"""
import math
import re
import sys

import numpy
from PIL import Image

UNITS = {"INCH": 1.0, "MIL": 0.001, "MM": 1 / 25.4}
NUMBER = r"-?[0-9.]+(?:[eE][-+]?[0-9]+)?"


def parity_mask(rings, left, top, right, bottom):
    """The samples of the box [left, right) x [top, bottom) whose centres (integer coordinates)
    lie inside the rings by the even-odd rule."""
    width, height = right - left, bottom - top
    x0 = numpy.concatenate([numpy.array([p[0] for p in r]) for r in rings])
    y0 = numpy.concatenate([numpy.array([p[1] for p in r]) for r in rings])
    x1 = numpy.concatenate([numpy.roll(numpy.array([p[0] for p in r]), -1) for r in rings])
    y1 = numpy.concatenate([numpy.roll(numpy.array([p[1] for p in r]), -1) for r in rings])
    keep = y0 != y1
    x0, y0, x1, y1 = x0[keep], y0[keep], x1[keep], y1[keep]
    lo, hi = numpy.minimum(y0, y1), numpy.maximum(y0, y1)
    slope = (x1 - x0) / (y1 - y0)
    # Every row j an edge crosses (half-open in y, so that a vertex on a row counts once), all
    # at once: row j of edge k for lo <= j < hi.
    first = numpy.maximum(numpy.ceil(lo), top).astype(numpy.int64)
    end = numpy.minimum(numpy.ceil(hi), bottom).astype(numpy.int64)
    rows_of = numpy.maximum(end - first, 0)
    total = int(rows_of.sum())
    if total == 0:
        return numpy.zeros((height, width), dtype=bool)
    edge = numpy.repeat(numpy.arange(len(rows_of)), rows_of)
    start = numpy.cumsum(rows_of) - rows_of
    j = first[edge] + (numpy.arange(total) - start[edge])
    xs = x0[edge] + (j - y0[edge]) * slope[edge]
    # A crossing at x flips every sample of its row at or right of x: a sample is inside when
    # an odd number of its row's crossings lie at or left of its centre.
    column = numpy.clip(numpy.ceil(xs - left), 0, width).astype(numpy.int64)
    flips = numpy.zeros((height, width + 1), dtype=numpy.int32)
    numpy.add.at(flips, (j - top, column), 1)
    return (numpy.cumsum(flips, axis=1)[:, :width] & 1).astype(bool)


SUPER = 4  # supersampling: a pixel is dark when at least half of its samples are


class Picture:
    def __init__(self, dpi, x0, y0, w, h):
        self.dpi, self.x0, self.y0 = dpi * SUPER, x0, y0
        self.width, self.height = int(round(w * dpi)) * SUPER, int(round(h * dpi)) * SUPER
        self.pixels = numpy.full((self.height, self.width), 255, dtype=numpy.uint8)

    def pixel(self, p):
        # Sample (i, j) sits at the centre of its square: the box's lower-left corner is the
        # corner of sample (0, height - 1).
        return ((p[0] - self.x0) * self.dpi - 0.5, self.height - (p[1] - self.y0) * self.dpi - 0.5)

    def paint(self, outlines, holes, dark):
        """Paints the area of the outlines less the holes (each list by parity) dark or clear; a
        sample is inside when its centre is; what the holes cover stays as it was."""
        outs = [[self.pixel(p) for p in r] for r in outlines if len(r) >= 3]
        ins = [[self.pixel(p) for p in r] for r in holes if len(r) >= 3]
        if not outs:
            return
        xs = [x for r in outs for x, _ in r]
        ys = [y for r in outs for _, y in r]
        left, top = max(0, int(math.floor(min(xs)))), max(0, int(math.floor(min(ys))))
        right = min(self.width, int(math.ceil(max(xs))) + 1)
        bottom = min(self.height, int(math.ceil(max(ys))) + 1)
        if right <= left or bottom <= top:
            return
        mask = parity_mask(outs, left, top, right, bottom)
        if ins:
            mask &= ~parity_mask(ins, left, top, right, bottom)
        view = self.pixels[top:bottom, left:right]
        view[mask] = 0 if dark else 255

    def fill(self, ring, dark):
        self.paint([ring], [], dark)

    def save(self, path):
        small = Image.fromarray(self.pixels, "L").reduce(SUPER)
        small.point(lambda v: 0 if v < 128 else 255).save(path)


def circle(c, r, n=None):
    n = n or max(16, min(720, int(2 * math.pi * r * 4000) + 16))
    return [(c[0] + r * math.cos(2 * math.pi * k / n), c[1] + r * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def arc_points(s, e, c, cw):
    r = math.hypot(s[0] - c[0], s[1] - c[1])
    a0 = math.atan2(s[1] - c[1], s[0] - c[0])
    a1 = math.atan2(e[1] - c[1], e[0] - c[0])
    sweep = a1 - a0
    if cw:
        while sweep >= -1e-12:
            sweep -= 2 * math.pi
    else:
        while sweep <= 1e-12:
            sweep += 2 * math.pi
    if abs(s[0] - e[0]) > 1e-9 or abs(s[1] - e[1]) > 1e-9:
        if abs(abs(sweep) - 2 * math.pi) < 1e-9:
            sweep = 0.0
    n = max(2, int(abs(sweep) / (math.pi / 180)) + 1)
    return [(c[0] + r * math.cos(a0 + sweep * k / n), c[1] + r * math.sin(a0 + sweep * k / n))
            for k in range(1, n + 1)]


class Aperture:
    """An aperture's flash as rings (outline first; holes clear) and its stroke shape."""

    def __init__(self, kind, values, contours=None, block=None):
        self.kind, self.values, self.contours, self.block = kind, values, contours or [], block

    def flash_rings(self, at):
        x, y = at
        v = self.values
        if self.kind in ("C", "O_ROUND"):
            return [circle(at, v[0] / 2)] if v[0] > 0 else [], []
        if self.kind == "D":  # round, or square with ",SR", with a round hole
            outer = (square(at, v[0], v[0]) if self.square_ring else circle(at, v[0] / 2))
            return [outer], [circle(at, v[1] / 2)]
        if self.kind == "S":
            return [square(at, v[0], v[0])], []
        if self.kind == "OCTAGON":
            r = v[0] / 2 / math.cos(math.pi / 8)
            return [[(x + r * math.cos(math.pi / 8 + k * math.pi / 4),
                      y + r * math.sin(math.pi / 8 + k * math.pi / 4)) for k in range(8)]], []
        if self.kind == "R":
            return [square(at, v[0], v[1])], []
        if self.kind == "BOX":
            return [rounded_box(at, v[0], v[1], self.radius)], []
        if self.kind == "THERMAL":
            outer, _gap_a, inner, spokes, angle = v
            rings = []
            # A ring between the two diameters less `spokes` gaps of width a (the first word).
            gap = _gap_a
            holes = []
            for k in range(int(spokes)):
                t = math.radians(angle) + 2 * math.pi * k / max(1, int(spokes))
                holes.append(bar(at, t, outer, gap))
            return [circle(at, outer / 2), circle(at, inner / 2)], holes
        if self.kind == "COMPLEX":
            return [[(x + px, y + py) for px, py in c] for c in self.contours], []
        return [], []

    square_ring = False
    radius = 0.0


def square(c, w, h):
    return [(c[0] - w / 2, c[1] - h / 2), (c[0] + w / 2, c[1] - h / 2), (c[0] + w / 2, c[1] + h / 2),
            (c[0] - w / 2, c[1] + h / 2)]


def rounded_box(c, w, h, r):
    r = min(r, w / 2, h / 2)
    if r <= 0:
        return square(c, w, h)
    out = []
    for cx, cy, a in ((w / 2 - r, h / 2 - r, 0), (-w / 2 + r, h / 2 - r, 90),
                      (-w / 2 + r, -h / 2 + r, 180), (w / 2 - r, -h / 2 + r, 270)):
        for k in range(0, 91, 3):
            t = math.radians(a + k)
            out.append((c[0] + cx + r * math.cos(t), c[1] + cy + r * math.sin(t)))
    return out


def bar(c, t, length, width):
    dx, dy = math.cos(t), math.sin(t)
    nx, ny = -dy * width / 2, dx * width / 2
    return [(c[0] + nx, c[1] + ny), (c[0] + dx * length + nx, c[1] + dy * length + ny),
            (c[0] + dx * length - nx, c[1] + dy * length - ny), (c[0] - nx, c[1] - ny)]


def hull(points):
    pts = sorted(set(points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


class Interpreter:
    def __init__(self, picture):
        self.picture = picture
        self.scale = 1.0
        self.apertures = {}

    def number(self, text):
        return float(text) * self.scale

    def points(self, text):
        v = [self.number(t) for t in re.findall(NUMBER, text)]
        return v

    # The body: a list of (aperture definition, reverse, statements) in order.
    def run(self, lines):
        i = 0
        header = lines[0]
        m = re.match(r"U=(INCH|MIL|MM)", header)
        assert m, header
        self.scale = UNITS[m.group(1)]
        body = self.parse(lines, 1, len(lines))[0]
        self.execute(body, (0.0, 0.0))

    def parse(self, lines, i, end):
        """Parses lines[i:end] into a list of [aperture, dark, statements]; stops at a line ")"
        (a block's end) and returns (list, index after it)."""
        out = []
        while i < end:
            line = lines[i].strip("\r\n")
            i += 1
            if not line or line.startswith(";"):
                continue
            if line.startswith(")"):
                return out, i
            if re.match(r"N\d+,name=", line):
                continue
            m = re.match(r"A(\d+)=(.*)$", line)
            if m:
                number, text = int(m.group(1)), m.group(2)
                if text.startswith("BLOCK,("):
                    inner, i = self.parse(lines, i, end)
                    out.append([Aperture("BLOCK", [], block=inner), True, []])
                    continue
                if text.startswith("COMPLEX,("):
                    contours = []
                    while True:
                        l2 = lines[i].strip("\r\n")
                        i += 1
                        if l2.startswith(")"):
                            reverse = "REVERSE" in l2
                            break
                        contours.extend(self.contour_statements(l2, contours))
                    ap = Aperture("COMPLEX", [], contours=self.merge_contours(contours))
                    out.append([ap, not reverse, []])
                    continue
                reverse = text.endswith(",REVERSE")
                if reverse:
                    text = text[: -len(",REVERSE")]
                out.append([self.aperture(text), not reverse, []])
                continue
            # A text's strokes may go on over several lines, up to the parenthesis closing them.
            if re.match(r"\s*V", line):
                while line.count("(") > line.count(")") and i < end:
                    line += lines[i].strip("\r\n")
                    i += 1
            # Statements of the current aperture.
            assert out, line
            out[-1][2].append(line)
        return out, i

    def contour_statements(self, line, contours):
        # Statements of a COMPLEX definition: M starts a contour, D and C continue it.
        result = []
        for kind, args in re.findall(r" ([MDC])([^ ]*)", line):
            v = re.findall(NUMBER, args)
            p = (self.number(v[0]), self.number(v[1]))
            if kind == "M":
                result.append(("M", p))
            elif kind == "D":
                result.append(("D", p))
            else:
                result.append(("C", p, (self.number(v[2]), self.number(v[3])), args.endswith(",CW")))
        return result

    def merge_contours(self, statements):
        rings, current = [], None
        for s in statements:
            if s[0] == "M":
                current = [s[1]]
                rings.append(current)
            elif s[0] == "D":
                current.append(s[1])
            else:
                current.extend(arc_points(current[-1], s[1], s[2], s[3]))
        return rings

    def aperture(self, text):
        word = text.split(",")
        kind = word[0]
        v = [self.number(t) for t in word[1:] if re.fullmatch(NUMBER, t)]
        if kind == "C":
            return Aperture("C", v)
        if kind == "D":
            a = Aperture("D", v)
            a.square_ring = "SR" in word
            return a
        if kind == "S":
            return Aperture("S", v)
        if kind == "R":
            return Aperture("R", v)
        if kind == "O":
            # An octagon X across its flats, its flats upright.
            return Aperture("OCTAGON", v)
        if kind == "BOX":
            a = Aperture("BOX", v[:2])
            r = [t for t in word if t.startswith("R=")]
            a.radius = self.number(r[0][2:]) if r else 0.0
            return a
        if kind == "THERMAL":
            # X, a, Y, n, g: the gap a is a length, n a count, g an angle in degrees.
            outer = self.number(word[1])
            gap = self.number(word[2])
            inner = self.number(word[3])
            n = int(float(word[4]))
            g = float(word[5])
            return Aperture("THERMAL", [outer, gap, inner, n, g])
        if kind == "CONTOUR":
            return Aperture("CONTOUR", [])
        raise ValueError("unknown aperture " + text)

    def execute(self, body, origin):
        for ap, dark, statements in body:
            if ap.kind == "BLOCK":
                for line in statements:
                    for kind, args in re.findall(r" ([A-Z])([^ ]*)", line):
                        if kind == "F":
                            v = re.findall(NUMBER, args)
                            at = (origin[0] + self.number(v[0]), origin[1] + self.number(v[1]))
                            self.execute(ap.block, at)
                continue
            if ap.kind == "CONTOUR":
                rings = self.merge_contours(
                    [s for line in statements for s in self.contour_statements(line, [])])
                self.fill_even_odd([[(x + origin[0], y + origin[1]) for x, y in r] for r in rings],
                                   dark)
                continue
            self.statements(ap, dark, statements, origin)

    def fill_even_odd(self, rings, dark):
        self.picture.paint(rings, [], dark)

    def flash(self, ap, at, dark):
        outlines, holes = ap.flash_rings(at)
        if ap.kind == "COMPLEX":
            # Every contour is an outline of its own (holes are cut into them).
            for r in outlines:
                self.picture.fill(r, dark)
        else:
            self.picture.paint(outlines, holes, dark)

    def stroke(self, ap, a, b, dark):
        # A draw paints what the aperture covers moving from a to b.
        v = ap.values
        if ap.kind in ("S", "R"):
            w, h = (v[0], v[0]) if ap.kind == "S" else (v[0], v[1])
            self.picture.fill(hull(square(a, w, h) + square(b, w, h)), dark)
            return
        r = v[0] / 2 if v else 0.0
        if r <= 0:
            # A zero-width draw: a hairline one pixel wide.
            px = 0.5 / (self.picture.dpi / SUPER)
            self.picture.fill(hull(square(a, px, px) + square(b, px, px)), dark)
            return
        self.picture.fill(hull(circle(a, r, 64) + circle(b, r, 64)), dark)

    def statements(self, ap, dark, statements, origin, turn=0.0, mirror=False):
        """The statements of one aperture; coordinates are relative to origin, first mirrored
        (x negated) and turned by `turn` degrees when a text says so."""
        c, sn = math.cos(math.radians(turn)), math.sin(math.radians(turn))

        def place(x, y):
            x, y = self.number(x), self.number(y)
            if mirror:
                x = -x
            return (origin[0] + x * c - y * sn, origin[1] + x * sn + y * c)

        last = None
        for line in statements:
            text_match = re.match(r"\s*V(" + NUMBER + r"),(" + NUMBER + r"),\(\"(.*?)\"\),[^,]*,"
                                  + NUMBER + r",\((.*)\)(.*)$", line)
            if text_match:
                at = place(text_match.group(1), text_match.group(2))
                suffix = text_match.group(5)
                r = re.search(r",R=(" + NUMBER + ")", suffix)
                self.statements(ap, dark, [" " + text_match.group(4)], at,
                                float(r.group(1)) if r else 0.0, ",M=X" in suffix)
                continue
            for kind, args in re.findall(r" ([A-Z])([^ ]*)", line):
                v = re.findall(NUMBER, args)
                if kind == "N":
                    continue
                p = place(v[0], v[1])
                if kind == "F":
                    self.flash(ap, p, dark)
                elif kind == "M":
                    last = p
                elif kind == "D":
                    self.stroke(ap, last, p, dark)
                    last = p
                elif kind == "C":
                    centre = place(v[2], v[3])
                    cw = args.endswith(",CW") != mirror
                    pts = [last] + arc_points(last, p, centre, cw)
                    for q0, q1 in zip(pts, pts[1:]):
                        self.stroke(ap, q0, q1, dark)
                    last = p


def main():
    path, out, dpi, x0, y0, w, h = sys.argv[1:8]
    picture = Picture(float(dpi), float(x0), float(y0), float(w), float(h))
    with open(path, newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    Interpreter(picture).run(lines)
    picture.save(out)


if __name__ == "__main__":
    main()
