#!/usr/bin/python3
"""Independent answers for the selection by intersection, computed with shapely.

Reads the file named first, writes the answers to the file named second. Input lines (database
units):

  R <n> <x y>...          one outline ring of a reference element (its own element per line)
  D <id> <n> <x y>...     one outline ring of destination element <id> (several lines: several
                          groups of the element)
  M <margin>              the margin that grows the destination elements (0 for none)

Output: one line per destination element, "<id> <covers> <covered> <partial> <outside>", each
0, 1, or "?" when the answer changes within EPS of the element's outline (not judged).
"""

import sys
import warnings

from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.strtree import STRtree

warnings.simplefilter("ignore")

EPS = 30.0


def ring(values):
    n = int(values[0])
    pts = [(float(values[1 + 2 * i]), float(values[2 + 2 * i])) for i in range(n)]
    return Polygon(pts).buffer(0)


def relations(d, refs, tree):
    covers = covered = partial = False
    meets = False
    for r in tree.query(d):
        if not isinstance(r, Polygon) and hasattr(r, "__int__"):
            r = refs[int(r)]
        if not r.intersects(d):
            continue
        meets = True
        a = d.covers(r)
        b = r.covers(d)
        covers |= a
        covered |= b
        if not a and not b:
            partial = True
    return [covers, covered, partial, not meets]


def main():
    refs, dests, margin = [], {}, 0.0
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "R":
                refs.append(ring(w[1:]))
            elif w[0] == "D":
                dests.setdefault(w[1], []).append(ring(w[2:]))
            elif w[0] == "M":
                margin = float(w[1])
    refs = [r for r in refs if not r.is_empty]
    tree = STRtree(refs)
    out = []
    for ident, rings in dests.items():
        d = unary_union(rings)
        if margin > 0:
            d = d.buffer(margin, join_style=1)
        exact = relations(d, refs, tree)
        grown = relations(d.buffer(EPS), refs, tree)
        shrunk = relations(d.buffer(-EPS), refs, tree) if d.buffer(-EPS).area > 0 else None
        words = []
        for k in range(4):
            same = grown[k] == exact[k] and (shrunk is None or shrunk[k] == exact[k])
            words.append(("1" if exact[k] else "0") if same else "?")
        out.append(ident + " " + " ".join(words))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


main()
