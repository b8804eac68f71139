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
geos.GEOSArea_r.argtypes = [P, P, ctypes.POINTER(ctypes.c_double)]
geos.GEOSDistance_r.argtypes = [P, P, P, ctypes.POINTER(ctypes.c_double)]
geos.GEOSPointOnSurface_r.restype = P
geos.GEOSPointOnSurface_r.argtypes = [P, P]
geos.GEOSBoundary_r.restype = P
geos.GEOSBoundary_r.argtypes = [P, P]
geos.GEOSGetInteriorRingN_r.restype = P
geos.GEOSGetInteriorRingN_r.argtypes = [P, P, ctypes.c_int]
geos.GEOSGeom_clone_r.restype = P
geos.GEOSGeom_clone_r.argtypes = [P, P]
geos.GEOSGeom_createPolygon_r.restype = P
geos.GEOSGeom_createPolygon_r.argtypes = [P, P, P, ctypes.c_uint]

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


# A negative buffer now and then leaves a spike beside the eroded copper where the offsets of
# chords of a concave arc meet (on the arduino top copper, eroding by 2321 units left one at
# (1312857.6, 2459400.8), 2051 units from the copper's edge, which read as a neck of 4.64 mil where
# the copper is wide). A part of an erosion by r is counted only when a point inside it lies at
# least r (less a unit for the chords) from the copper's boundary; holes of less than this area
# (square units) are not counted.
K_SLIVER_AREA = 100.0


def ring_area(ring):
    """The area enclosed by a linear ring."""
    poly = geos.GEOSGeom_createPolygon_r(ctx, geos.GEOSGeom_clone_r(ctx, ring), None, 0)
    a = ctypes.c_double()
    geos.GEOSArea_r(ctx, poly, ctypes.byref(a))
    geos.GEOSGeom_destroy_r(ctx, poly)
    return a.value


def is_eroded_part(part, boundary, r):
    """A point inside the part lies r from the boundary: the part is no spike of the buffer."""
    if boundary is None:
        return True
    inside = geos.GEOSPointOnSurface_r(ctx, part)
    d = ctypes.c_double()
    geos.GEOSDistance_r(ctx, inside, boundary, ctypes.byref(d))
    geos.GEOSGeom_destroy_r(ctx, inside)
    return d.value >= r - 1.0


def signature(g, boundary=None, r=0.0):
    """(areas, holes) of a polygonal geometry (an erosion by r of the copper of that boundary),
    spikes and slivers left out."""
    empty = geos.GEOSisEmpty_r(ctx, g)
    if empty == 2:
        raise RuntimeError("GEOS could not read an area")
    if empty:
        return (0, 0)
    parts = holes = 0
    for i in range(geos.GEOSGetNumGeometries_r(ctx, g)):
        part = geos.GEOSGetGeometryN_r(ctx, g, i)
        if not is_eroded_part(part, boundary, r):
            continue
        parts += 1
        for k in range(geos.GEOSGetNumInteriorRings_r(ctx, part)):
            if ring_area(geos.GEOSGetInteriorRingN_r(ctx, part, k)) >= K_SLIVER_AREA:
                holes += 1
    return (parts, holes)


BOUNDARIES = {}


def eroded(area, r):
    if area not in BOUNDARIES:
        BOUNDARIES[area] = geos.GEOSBoundary_r(ctx, area)
    g = geos.GEOSBuffer_r(ctx, area, -r, 4)
    s = signature(g, BOUNDARIES[area], r)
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
