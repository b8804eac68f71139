#!/usr/bin/python3
"""Independent answers for the selection cross-checks, computed with shapely.

Reads the elements of a board and the queries from the file named first, writes the answers to
the file named second. All numbers are database units. Input lines:

  E <id> pad <x> <y> circle <d>          a pad of a round aperture
  E <id> pad <x> <y> rect <w> <h>        a pad of an unturned rectangular aperture
  E <id> pad <x> <y> other               a pad whose aperture is not modelled here
  E <id> trace <x1> <y1> <x2> <y2> <w>   a straight trace; w its round aperture (0: not round)
  E <id> arc <w> <n> <x y>...            an arc as a dense polyline
  E <id> poly <rings> (<n> <x y>...)...  a polygon: the outline, then its holes
  X <xmin> <ymin> <xmax> <ymax>          an area whose points the overlap check does not judge
  W <x1> <y1> <x2> <y2>                  a window selection (elements inside)
  T <x1> <y1> <x2> <y2>                  a touching-window selection
  L <x1> <y1> <x2> <y2>                  a line selection
  P <x> <y>                              an overlap query at a point
  N <x> <y>                              a closest-element query at a point

Output, one line per query in input order:
  S <selected ids> | <ids too near the frame to judge>
  C <covering ids> | <ids too near the point to judge>    (or "C skip" for an unjudged point)
  N <id>:<distance>...   every element within NEAR_SPAN of the nearest one, nearest first

A window selects pads by position, traces, arcs and polygons lying wholly in the box; a
touching window selects pads by position and traces, arcs and polygon boundaries meeting the box;
a line selects pads whose aperture shape it meets and traces and arcs whose centre line it
meets, and polygons it meets. An element covers a point when the point lies in its drawn shape:
a pad's aperture shape, a trace or arc swept by its round aperture, a polygon's area. The closest
element is measured as the pick measures it: a pad to its position, a trace or arc to its centre
line, a polygon to its boundary (outline and holes).
"""

import sys
import warnings

from shapely.geometry import LineString, Point, Polygon, box
from shapely.strtree import STRtree

warnings.simplefilter("ignore", FutureWarning)  # shapely 1.8 announcing its 2.0 tree

EPS = 20.0  # database units within which a relation is not judged
NEAR_SPAN = 50.0  # how far beyond the nearest element a closest query still lists elements


def centre_geometry(e):
    kind = e["kind"]
    if kind == "pad":
        return Point(e["x"], e["y"])
    if kind == "trace":
        return LineString([(e["x1"], e["y1"]), (e["x2"], e["y2"])])
    if kind == "arc":
        return LineString(e["points"])
    return e["polygon"]


def half_width(e):
    """The reach of an element's drawn shape beyond its centre geometry (pads: their round
    aperture's radius); None for shapes not modelled here."""
    if e["kind"] == "pad":
        if e["shape"] == "circle":
            return e["d"] / 2.0
        return 0.0 if e["shape"] == "rect" else None
    if e["kind"] == "poly":
        return 0.0
    return e["w"] / 2.0 if e["w"] > 0 else None


def rect_shape(e):
    return box(e["x"] - e["w"] / 2.0, e["y"] - e["h"] / 2.0,
               e["x"] + e["w"] / 2.0, e["y"] + e["h"] / 2.0)


def signed_distance(e, g):
    """How far the geometry g lies outside the element's drawn shape (negative: how deep
    inside), exactly for round shapes: the distance to the centre line less the half width."""
    if e["kind"] == "pad" and e["shape"] == "rect":
        shape = rect_shape(e)
    elif e["kind"] == "poly":
        shape = e["polygon"]
    else:
        return e["centre"].distance(g) - e["half"]
    d = shape.boundary.distance(g)
    return -d if shape.contains(g) else d


def read(path):
    elements, queries, unjudged = [], [], []
    with open(path) as f:
        for line in f:
            t = line.split()
            if not t:
                continue
            if t[0] == "E":
                e = {"id": int(t[1]), "kind": t[2]}
                v = t[3:]
                if e["kind"] == "pad":
                    e["x"], e["y"], e["shape"] = float(v[0]), float(v[1]), v[2]
                    if e["shape"] == "circle":
                        e["d"] = float(v[3])
                    elif e["shape"] == "rect":
                        e["w"], e["h"] = float(v[3]), float(v[4])
                elif e["kind"] == "trace":
                    e["x1"], e["y1"], e["x2"], e["y2"], e["w"] = map(float, v[:5])
                elif e["kind"] == "arc":
                    e["w"] = float(v[0])
                    n = int(v[1])
                    e["points"] = [(float(v[2 + 2 * i]), float(v[3 + 2 * i])) for i in range(n)]
                else:
                    rings, at = [], 1
                    for _ in range(int(v[0])):
                        n = int(v[at])
                        rings.append([(float(v[at + 1 + 2 * i]), float(v[at + 2 + 2 * i]))
                                      for i in range(n)])
                        at += 1 + 2 * n
                    e["polygon"] = Polygon(rings[0], rings[1:])
                elements.append(e)
            elif t[0] == "X":
                unjudged.append(box(*map(float, t[1:5])))
            else:
                queries.append((t[0], list(map(float, t[1:]))))
    return elements, queries, unjudged


def relation(kind, e, frame, grown, shrunk, line):
    """Whether the element could be chosen were the frame or line moved by up to EPS, whether it
    would be chosen however it moved, and whether it is chosen; the first two differ for an
    element too near the frame or line to judge."""
    g = e["centre"]
    if kind == "W":
        return grown.covers(g), shrunk.covers(g), frame.covers(g)
    if kind == "T":
        target = g.boundary if e["kind"] == "poly" else g
        return grown.intersects(target), shrunk.intersects(target), frame.intersects(target)
    if e["kind"] == "pad" and e["shape"] == "circle":
        d = g.distance(line) - e["half"]
        return d <= EPS, d < -EPS, d <= 0
    area = rect_shape(e) if e["kind"] == "pad" else e["polygon"] if e["kind"] == "poly" else None
    if area is not None:
        d = area.distance(line)
        return d <= EPS, line.intersects(area.buffer(-EPS, join_style=2)), d == 0
    d = g.distance(line)
    return d <= EPS, d == 0 and crosses_clearly(g, line), d == 0


def crosses_clearly(g, line):
    """A centre line and the selection line cross at a clear angle away from their ends, so a
    hair's move of either keeps them crossing."""
    x = g.intersection(line)
    if x.is_empty or x.geom_type != "Point":
        return False
    ends = [Point(c) for c in (g.coords[0], g.coords[-1], line.coords[0], line.coords[-1])]
    return all(x.distance(p) > 4 * EPS for p in ends)


class INDEX:
    """The elements by the box their drawn shape can reach."""

    def __init__(self, elements):
        self.elements = elements
        self.boxes, self.by_box = [], {}
        for e in elements:
            e["centre"] = centre_geometry(e)
            e["half"] = half_width(e)
            grow = (e["half"] or 0.0) + EPS
            rect = e["kind"] == "pad" and e["shape"] == "rect"
            b = rect_shape(e).bounds if rect else e["centre"].bounds
            r = box(b[0] - grow, b[1] - grow, b[2] + grow, b[3] + grow)
            self.boxes.append(r)
            self.by_box[id(r)] = e
        self.tree = STRtree(self.boxes)

    def near(self, g):
        # Shapely 1 answers the boxes themselves, shapely 2 their indexes.
        found = [self.by_box[id(b)] if hasattr(b, "geom_type") else self.elements[int(b)]
                 for b in self.tree.query(g)]
        return sorted(found, key=lambda e: e["id"])


def frame_query(kind, q, index):
    x1, y1, x2, y2 = q
    frame = box(min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))
    grown, shrunk = frame.buffer(EPS, join_style=2), frame.buffer(-EPS, join_style=2)
    line = LineString([(x1, y1), (x2, y2)])
    chosen, unsure = [], []
    # Elements whose reach misses the grown frame (or the line) are neither in nor meeting it.
    for e in index.near(line if kind == "L" else grown):
        if kind == "L" and e["kind"] == "pad" and e["half"] is None:
            unsure.append(e["id"])
            continue
        wide, narrow, exact = relation(kind, e, frame, grown, shrunk, line)
        if wide != narrow:
            unsure.append(e["id"])
        elif exact:
            chosen.append(e["id"])
    return chosen, unsure


def point_query(q, index, unjudged):
    p = Point(q[0], q[1])
    if any(a.covers(p) for a in unjudged):
        return None
    covering, unsure = [], []
    for e in index.near(p):
        if e["half"] is None:
            continue
        d = signed_distance(e, p)
        if abs(d) <= EPS:
            unsure.append(e["id"])
        elif d < 0:
            covering.append(e["id"])
    return covering, unsure


def nearest_query(q, elements):
    p = Point(q[0], q[1])
    measured = []
    for e in elements:
        g = e["centre"].boundary if e["kind"] == "poly" else e["centre"]
        measured.append((g.distance(p), e["id"]))
    best = min(d for d, _ in measured)
    return sorted((d, i) for d, i in measured if d <= best + NEAR_SPAN)


def main():
    elements, queries, unjudged = read(sys.argv[1])
    index = INDEX(elements)
    with open(sys.argv[2], "w") as out:
        for kind, q in queries:
            if kind == "N":
                out.write("N " + " ".join("%d:%.6f" % (i, d) for d, i in nearest_query(q, elements))
                          + "\n")
                continue
            if kind == "P":
                answer = point_query(q, index, unjudged)
                if answer is None:
                    out.write("C skip\n")
                    continue
                out.write("C " + " ".join(map(str, answer[0])) + " | " +
                          " ".join(map(str, answer[1])) + "\n")
            else:
                chosen, unsure = frame_query(kind, q, index)
                out.write("S " + " ".join(map(str, chosen)) + " | " +
                          " ".join(map(str, unsure)) + "\n")


if __name__ == "__main__":
    main()
