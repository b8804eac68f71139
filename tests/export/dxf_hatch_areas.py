#!/usr/bin/python3
"""Measures the hatches of two DXF drawings of one layer with ezdxf and shapely.

Usage: dxf_hatch_areas.py POSITIVE NEGATIVE
Each hatch is read by the DXF rule for its boundary loops: a point is inside when a ray from it
crosses the loops an odd number of times. An edge loop is its edges in their order, arcs in
steps of half a degree (ezdxf's own path joins edges only where their ends agree within 1e-9,
which the written angles' digits miss, and then jumps).
The loops are noded together into faces (shapely's polygonize) and each face kept by that test
at a point inside it, so loops that touch themselves or each other are read as drawn. (ezdxf's
drawing add-on nests loops by their bounding boxes, which misreads islands in holes.) Prints one
JSON line:
  errors             the audit errors of the two drawings together
  hatches            the hatch counts [positive, negative]
  positive, negative the areas of the two drawings
  overlap            the area the two have in common
  union              the area of their union
  union_box          the bounds of the union [x0, y0, x1, y1]
  positive_box       the bounds of the positive drawing
"""
import json
import sys

import math

import ezdxf
import numpy as np
from ezdxf import path as dxf_path
from ezdxf.entities.boundary_paths import ArcEdge, EdgePath, LineEdge
from shapely.geometry import LineString, Polygon
from shapely.ops import polygonize, unary_union


def hatch_region(loops):
    rings = [LineString(loop + [loop[0]]) for loop in loops]
    segments = []
    for loop in loops:
        a = np.array(loop, dtype=float)
        segments.append(np.hstack([a, np.roll(a, -1, axis=0)]))
    s = np.vstack(segments)
    x1, y1, x2, y2 = s[:, 0], s[:, 1], s[:, 2], s[:, 3]
    kept = []
    for face in polygonize(unary_union(rings)):
        p = face.representative_point()
        straddle = (y1 > p.y) != (y2 > p.y)
        with np.errstate(divide="ignore", invalid="ignore"):
            x_at = x1 + (p.y - y1) * (x2 - x1) / (y2 - y1)
        if np.count_nonzero(straddle & (x_at > p.x)) % 2 == 1:
            kept.append(face)
    return unary_union(kept) if kept else Polygon()


def edge_loop(path):
    """The points of an edge path, each edge run in its own direction."""
    points = []
    for edge in path.edges:
        if isinstance(edge, LineEdge):
            run = [tuple(edge.start), tuple(edge.end)]
        elif isinstance(edge, ArcEdge):
            # Loaded as the counter-clockwise arc from start to end; a clockwise edge runs it back.
            sweep = (edge.end_angle - edge.start_angle) % 360.0 or 360.0
            steps = max(2, int(math.ceil(sweep / 0.5)))
            cx, cy = edge.center[0], edge.center[1]
            run = []
            for k in range(steps + 1):
                a = math.radians(edge.start_angle + sweep * k / steps)
                run.append((cx + edge.radius * math.cos(a), cy + edge.radius * math.sin(a)))
            if not edge.ccw:
                run.reverse()
        else:
            raise TypeError(type(edge).__name__)
        for q in run:
            if not points or math.dist(points[-1], q) > 1e-9:
                points.append(q)
    return points


def drawing(file):
    doc = ezdxf.readfile(file)
    errors = len(doc.audit().errors)
    regions = []
    for hatch in doc.modelspace().query("HATCH"):
        loops = []
        for boundary in hatch.paths:
            if isinstance(boundary, EdgePath):
                points = edge_loop(boundary)
            else:
                points = [(v.x, v.y) for v in dxf_path.from_hatch_boundary_path(boundary).flattening(0.001)]
            if len(points) > 1 and math.dist(points[0], points[-1]) <= 1e-6:
                points.pop()
            if len(points) >= 3:
                loops.append(points)
        if loops:
            regions.append(hatch_region(loops))
    return errors, unary_union(regions), len(regions)


def main():
    e1, pos, n1 = drawing(sys.argv[1])
    e2, neg, n2 = drawing(sys.argv[2])
    union = pos.union(neg)
    print(json.dumps({
        "errors": e1 + e2,
        "hatches": [n1, n2],
        "positive": pos.area,
        "negative": neg.area,
        "overlap": pos.intersection(neg).area,
        "union": union.area,
        "union_box": list(union.bounds),
        "positive_box": list(pos.bounds),
    }))


main()
