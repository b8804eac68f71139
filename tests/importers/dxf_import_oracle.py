#!/usr/bin/python3
"""Reads a DXF drawing with ezdxf (Debian python3-ezdxf) for the DXF reader's tests: what an
independent reader finds in it, with every INSERT expanded (rows and columns, nested blocks,
mirror, rotation, scale) by ezdxf's own block transforms.

Argument: the DXF file. Writes to stdout a JSON object: per layer name, as the reader places
elements (an inserted block's elements go to the layer of the INSERT that places them), the
lists "lines" [[x1, y1, x2, y2], ...] (LINEs and the straight sides of polylines), "arcs"
[[cx, cy, r, x1, y1, x2, y2], ...] (ARCs and the bulged sides of polylines, world coordinates
whatever their extrusion), "circles" [[cx, cy, r], ...] and "donuts" [[cx, cy,
outer diameter], ...] (closed two-vertex polylines with bulge 1 and a constant width), all in
drawing units.
"""
import json
import math
import sys

import ezdxf


def point(p):
    return [float(p[0]), float(p[1])]


def layer_of(out, name):
    return out.setdefault(name, {"lines": [], "arcs": [], "circles": [], "donuts": []})


def add_entity(out, e, layer):
    kind = e.dxftype()
    rec = layer_of(out, layer)
    if kind == "LINE":
        rec["lines"].append(point(e.dxf.start) + point(e.dxf.end))
    elif kind == "ARC":
        # A mirrored insert turns the extrusion to -z: centre and ends taken in world
        # coordinates, the ends in the order of the arc in its own (object) coordinates.
        rec["arcs"].append(point(e.ocs().to_wcs(e.dxf.center)) + [float(e.dxf.radius)] +
                           point(e.start_point) + point(e.end_point))
    elif kind == "CIRCLE":
        rec["circles"].append(point(e.ocs().to_wcs(e.dxf.center)) + [float(e.dxf.radius)])
    elif kind == "LWPOLYLINE":
        pts = list(e.get_points("xyseb"))
        width = e.dxf.get("const_width", 0.0)
        if e.closed and len(pts) == 2 and all(abs(p[4]) == 1 for p in pts) and width > 0:
            a, b = pts
            d = math.hypot(b[0] - a[0], b[1] - a[1])
            rec["donuts"].append([(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, d + width])
            return
        for v in e.virtual_entities():
            add_entity(out, v, layer)


def walk(out, entities, insert_layer):
    for e in entities:
        if e.dxftype() == "INSERT":
            # Every copy of an array, each with the block's entities moved by ezdxf.
            for copy in e.multi_insert():
                walk(out, copy.virtual_entities(), e.dxf.layer)
            continue
        add_entity(out, e, insert_layer if insert_layer is not None else e.dxf.layer)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    out = {}
    walk(out, doc.modelspace(), None)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
