#!/usr/bin/python3
"""Reads the layer files of a 3-D viewer data folder and measures each independently.

For every layer file (all .txt files but Parameters.txt) it prints one JSON object per line:
  file            the file name
  triangles       the number of triangle lines
  triangle_area   the sum of their areas
  groups, rings, vertices   the outline section read as rings (each ring's edges follow each
                  other; a counter-clockwise ring starts a group, the clockwise rings after it are
                  its holes)
  shapely_area    the area of the groups as shapely polygons (outline minus holes)
  invalid         the number of groups shapely finds invalid
  earcut_area     the area of mapbox-earcut's triangulation of the same groups
  earcut_triangles  the number of its triangles
Usage: three_d_oracle.py FOLDER
"""
import json
import os
import sys

import mapbox_earcut
import numpy as np
from shapely.geometry import LinearRing, Polygon


def read_layer(path):
    with open(path, newline="") as f:
        lines = [line.rstrip("\r\n") for line in f]
    sep = "*" * 29
    first = lines.index(sep)
    second = lines.index(sep, first + 1)
    triangles = []
    for line in lines[:first]:
        pts = [tuple(float(v) for v in p.split()) for p in line.split(",")]
        triangles.append(pts)
    edges = []
    for line in lines[first + 1:second]:
        if line in ("VB", "VE"):
            continue
        a, b = line.split(",")
        edges.append((a.strip(), b.strip()))
    return triangles, edges


def rings_of(edges):
    rings, ring, start = [], [], None
    for a, b in edges:
        if not ring:
            start = a
        ring.append(tuple(float(v) for v in a.split()))
        if b == start:
            rings.append(ring)
            ring = []
    if ring:
        raise ValueError("an outline ring does not close")
    return rings


def signed_area(ring):
    s = 0.0
    for i, (x1, y1) in enumerate(ring):
        x2, y2 = ring[(i + 1) % len(ring)]
        s += x1 * y2 - x2 * y1
    return s / 2


def tri_area(t):
    (x1, y1), (x2, y2), (x3, y3) = t
    return abs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / 2


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt") or name == "Parameters.txt":
            continue
        triangles, edges = read_layer(os.path.join(folder, name))
        groups = []
        for ring in rings_of(edges):
            if signed_area(ring) > 0 or not groups:
                groups.append([ring])
            else:
                groups[-1].append(ring)
        shapely_area = 0.0
        earcut_area = 0.0
        earcut_triangles = 0
        invalid = 0
        vertices = 0
        for g in groups:
            shell, holes = g[0], g[1:]
            poly = Polygon(LinearRing(shell), [LinearRing(h) for h in holes if len(h) >= 3])
            if not poly.is_valid:
                invalid += 1
            shapely_area += poly.area
            points = [p for r in g for p in r]
            vertices += len(points)
            ends = np.cumsum([len(r) for r in g]).astype(np.uint32)
            verts = np.array(points, dtype=np.float64).reshape(-1, 2)
            index = mapbox_earcut.triangulate_float64(verts, ends)
            for i in range(0, len(index), 3):
                earcut_area += tri_area([tuple(verts[index[i + k]]) for k in range(3)])
            earcut_triangles += len(index) // 3
        print(json.dumps({
            "file": name,
            "triangles": len(triangles),
            "triangle_area": sum(tri_area(t) for t in triangles),
            "groups": len(groups),
            "rings": sum(len(g) for g in groups),
            "vertices": vertices,
            "shapely_area": shapely_area,
            "invalid": invalid,
            "earcut_area": earcut_area,
            "earcut_triangles": earcut_triangles,
        }))


if __name__ == "__main__":
    main()
