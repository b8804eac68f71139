#!/usr/bin/python3
"""Independent answers for Off Center Pads and Pads With Plated Holes, computed with shapely.

Input (file named first):
  "M offcentre <A> <B>" or "M plated <L>"   the selection asked
  "P <layer> <id> <x> <y>"                  a pad and its position
  "G <id> <n> <x y>..."                     the pad's outline (pads with none take part only as
                                            positions, as a pad whose outline is not one group)
  "H <x> <y>"                               a plated hole
Output (file named second): "<id> <answer>" per pad of the asked layers: 1 selected, 0 not, "?"
when the answer changes within EPS (a touching overlap, a tie of smallest areas, centres near the
2-unit limit, a hole in two outlines, a position on an outline)."""

import sys
import warnings

from shapely.geometry import Point, Polygon
from shapely.ops import unary_union
from shapely.strtree import STRtree

warnings.simplefilter("ignore")
EPS = 3.0

mode = None
pads = {}      # id -> (layer, x, y)
outline = {}   # id -> Polygon
holes = []
with open(sys.argv[1]) as f:
    for line in f:
        w = line.split()
        if not w:
            continue
        if w[0] == "M":
            mode = (w[1], [int(v) for v in w[2:]])
        elif w[0] == "P":
            pads[w[2]] = (int(w[1]), float(w[3]), float(w[4]))
        elif w[0] == "G":
            n = int(w[2])
            pts = [(float(w[3 + 2 * i]), float(w[4 + 2 * i])) for i in range(n)]
            outline[w[1]] = Polygon(pts).buffer(0)
        elif w[0] == "H":
            holes.append((float(w[1]), float(w[2])))


def inside_answer(pos, shapes):
    """1 when the point lies inside one of the shapes, 0 when outside all, ? near an edge."""
    p = Point(pos)
    near = False
    for s in shapes:
        d = s.exterior.distance(p) if s.geom_type == "Polygon" else s.boundary.distance(p)
        if d <= EPS:
            near = True
        elif s.contains(p):
            return "1"
    return "?" if near else "0"


def tree_of(shapes):
    """A search tree over the shapes and a query giving their indices (shapely 1.8 answers
    geometries, 2.x indices)."""
    tree = STRtree(shapes)
    index = {id(s): k for k, s in enumerate(shapes)}

    def query(geometry):
        return [int(c) if not hasattr(c, "geom_type") else index[id(c)]
                for c in tree.query(geometry)]
    return query


def mid(poly):
    x1, y1, x2, y2 = poly.bounds
    return ((x1 + x2) / 2.0, (y1 + y2) / 2.0)


answers = {}
kind, layers = mode
if kind == "offcentre":
    a, b = layers
    ids_a = [i for i in outline if pads[i][0] == a]
    ids_b = [i for i in outline if pads[i][0] == b]
    query = tree_of([outline[i] for i in ids_a])
    marked = {a: [], b: []}
    unsure = {a: [], b: []}
    for ib in ids_b:
        gb = outline[ib]
        hits = [ids_a[k] for k in query(gb) if outline[ids_a[k]].intersects(gb)]
        if not hits:
            continue
        firm = [i for i in hits if outline[i].intersection(gb).area > EPS * EPS]
        doubtful = len(firm) != len(hits)
        hits.sort(key=lambda i: outline[i].area)
        smallest = hits[0]
        if len(hits) > 1 and outline[hits[1]].area - outline[smallest].area < EPS * 10:
            doubtful = True
        ma, mb = mid(outline[smallest]), mid(gb)
        off = max(abs(ma[0] - mb[0]), abs(ma[1] - mb[1]))
        # The rings are chords of the arcs: centres within a few units of the limit are unsure.
        if 0.5 < off < 5.0:
            doubtful = True
        target = unsure if doubtful else marked
        if off > 2.0 or doubtful:
            for i in hits if doubtful else [smallest]:
                target[a].append(outline[i])
            target[b].append(gb)
    for i, (layer, x, y) in pads.items():
        if layer not in (a, b):
            continue
        ans = inside_answer((x, y), marked[layer])
        if ans != "1" and inside_answer((x, y), unsure[layer]) != "0":
            ans = "?"
        answers[i] = ans
elif kind == "plated":
    (l,) = layers
    ids = [i for i in outline if pads[i][0] == l]
    query = tree_of([outline[i] for i in ids])
    chosen, unsure = [], []
    for h in holes:
        p = Point(h)
        inside = [ids[k] for k in query(p) if outline[ids[k]].contains(p)]
        near = [ids[k] for k in query(p.buffer(EPS))
                if outline[ids[k]].exterior.distance(p) <= EPS]
        if len(inside) == 1 and not near:
            chosen.append(outline[inside[0]])
        elif inside or near:
            unsure.extend(outline[i] for i in inside + near)
    for i, (layer, x, y) in pads.items():
        if layer != l:
            continue
        ans = inside_answer((x, y), chosen)
        if ans != "1" and inside_answer((x, y), unsure) != "0":
            ans = "?"
        answers[i] = ans

with open(sys.argv[2], "w") as f:
    for i, ans in answers.items():
        f.write("%s %s\n" % (i, ans))
