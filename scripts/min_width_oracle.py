#!/usr/bin/env python3
"""The narrowest neck of a layer's copper, measured by GEOS (libgeos_c through ctypes, so no
Python binding is needed): the copper is eroded by a growing radius r until its topology (the
number of areas and of holes) first changes; twice that radius is the width of the narrowest
place where copper parts, a hole opens to the outside or an area vanishes. A minimum-width search
can report less (a dead-end stub narrows without parting anything) but never more.

Input on stdin: one line per copper area, "G <rings> <n> x y ... <n> x y ...", outline first
(database units, arcs as chords). Output: "<width> <units>" with the width to half a unit.
    min_width_oracle.py < areas.txt
"""
import ctypes
import ctypes.util
import sys

geos = ctypes.CDLL(ctypes.util.find_library("geos_c") or "libgeos_c.so.1")
P = ctypes.c_void_p
geos.GEOS_init_r.restype = P
geos.GEOSWKTReader_create_r.restype = P
geos.GEOSWKTReader_create_r.argtypes = [P]
geos.GEOSWKTReader_read_r.restype = P
geos.GEOSWKTReader_read_r.argtypes = [P, P, ctypes.c_char_p]
geos.GEOSBuffer_r.restype = P
geos.GEOSBuffer_r.argtypes = [P, P, ctypes.c_double, ctypes.c_int]
geos.GEOSMakeValid_r.restype = P
geos.GEOSMakeValid_r.argtypes = [P, P]
geos.GEOSGetNumGeometries_r.argtypes = [P, P]
geos.GEOSGetGeometryN_r.restype = P
geos.GEOSGetGeometryN_r.argtypes = [P, P, ctypes.c_int]
geos.GEOSGetNumInteriorRings_r.argtypes = [P, P]
geos.GEOSGeomTypeId_r.argtypes = [P, P]
geos.GEOSisEmpty_r.argtypes = [P, P]
geos.GEOSisEmpty_r.restype = ctypes.c_byte  # char: 1 empty, 0 not, 2 failed
geos.GEOSGeom_destroy_r.argtypes = [P, P]

ctx = geos.GEOS_init_r()
reader = geos.GEOSWKTReader_create_r(ctx)


def ring_text(values, at):
    n = int(values[at])
    pts = [(values[at + 1 + 2 * k], values[at + 2 + 2 * k]) for k in range(n)]
    pts.append(pts[0])
    return "(" + ",".join("%s %s" % p for p in pts) + ")", at + 1 + 2 * n


def read_areas():
    """The copper areas, one GEOS polygon each (the merge keeps them apart)."""
    areas = []
    for line in sys.stdin:
        fields = line.split()
        if not fields or fields[0] != "G":
            continue
        rings, at = int(fields[1]), 2
        texts = []
        for _ in range(rings):
            text, at = ring_text(fields, at)
            texts.append(text)
        wkt = "POLYGON(" + ",".join(texts) + ")"
        g = geos.GEOSWKTReader_read_r(ctx, reader, wkt.encode())
        areas.append(geos.GEOSBuffer_r(ctx, geos.GEOSMakeValid_r(ctx, g), 0.0, 4))
    return areas


def signature(g):
    """(areas, holes) of a polygonal geometry."""
    empty = geos.GEOSisEmpty_r(ctx, g)
    if empty == 2:
        raise RuntimeError("GEOS could not read an area")
    if empty:
        return (0, 0)
    parts = geos.GEOSGetNumGeometries_r(ctx, g)
    holes = 0
    for i in range(parts):
        holes += geos.GEOSGetNumInteriorRings_r(ctx, geos.GEOSGetGeometryN_r(ctx, g, i))
    return (parts, holes)


def eroded(area, r):
    g = geos.GEOSBuffer_r(ctx, area, -r, 4)
    s = signature(g)
    geos.GEOSGeom_destroy_r(ctx, g)
    return s


def main():
    # Area by area (the areas are apart, so the copper's topology changes first where one of
    # them does): an area is measured only when eroding it by half the best width so far
    # already changes it, and then by halving the radius down to a quarter unit.
    best = 2 * 50000.0  # no neck wider than 100 mil is of interest
    for area in read_areas():
        start = eroded(area, 0.5)  # but for slivers thinner than a unit that chords leave
        if eroded(area, best / 2) == start:
            continue
        lo, hi = 0.5, best / 2
        while hi - lo > 0.25:
            mid = (lo + hi) / 2
            if eroded(area, mid) == start:
                lo = mid
            else:
                hi = mid
        best = lo + hi
    print("%.1f units" % best)


main()
