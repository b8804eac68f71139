#!/usr/bin/python3
"""Writes the small DXF drawings of the DXF reader's tests (tests/importers/fixtures/dxf) with
ezdxf (Debian python3-ezdxf), and prints what ezdxf reads back from each, so that the expected
counts and coordinates of the tests can be checked against an independent reader. Run once;
the drawings are committed."""
import math
import os
import sys

import ezdxf

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "importers", "fixtures", "dxf")


def new(units=4):
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = units
    return doc


def geometry():
    doc = new()
    msp = doc.modelspace()
    doc.layers.add("A", color=1)
    doc.layers.add("B", color=20)
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "A"})
    msp.add_line((0, 0), (0, 10), dxfattribs={"layer": "A", "thickness": 0.5})
    msp.add_arc((20, 0), 5, 0, 90, dxfattribs={"layer": "B"})
    msp.add_circle((40, 0), 2.5, dxfattribs={"layer": "B"})
    # A closed square with one bulged side (a half circle on the right).
    msp.add_lwpolyline([(0, 20, 0, 0, 0), (10, 20, 0, 0, 1), (10, 30, 0, 0, 0), (0, 30, 0, 0, 0)],
                       format="xyseb", close=True, dxfattribs={"layer": "A"})
    # A donut: two vertices with bulge 1, 2 mm apart, width 2.5 mm -> a pad of 4.5 mm.
    pl = msp.add_lwpolyline([(50, 0, 0, 0, 1), (52, 0, 0, 0, 1)], format="xyseb", close=True,
                            dxfattribs={"layer": "B"})
    pl.dxf.const_width = 2.5
    doc.saveas(os.path.join(OUT, "geometry.dxf"))


def blocks():
    doc = new()
    blk = doc.blocks.new(name="PADBLK", base_point=(1, 0))
    blk.add_line((1, 0), (3, 0))
    blk.add_circle((1, 0), 1)
    msp = doc.modelspace()
    msp.add_blockref("PADBLK", (10, 0))
    msp.add_blockref("PADBLK", (20, 0), dxfattribs={"rotation": 90, "xscale": 2, "yscale": 2,
                                                     "layer": "PADS"})
    mi = msp.add_blockref("PADBLK", (0, 50))
    mi.dxf.column_count = 3
    mi.dxf.row_count = 2
    mi.dxf.column_spacing = 5
    mi.dxf.row_spacing = 7
    doc.saveas(os.path.join(OUT, "blocks.dxf"))


def arrays():
    # One block with a line with a thickness (a trace of its own D code, unselected) and a
    # circle (an arc of the fill D code, selected), inserted on layer 0 (which all of the
    # block's elements then take) as a 3 x 2 array at the origin (a step-and-repeat block in
    # each table) and as a turned 2 x 1 array at the origin (copies).
    doc = new()
    doc.layers.add("A")
    doc.layers.add("B")
    blk = doc.blocks.new(name="CELL", base_point=(0, 0))
    blk.add_line((0, 0), (2, 0), dxfattribs={"layer": "A", "thickness": 0.5})
    blk.add_circle((0, 0), 0.5, dxfattribs={"layer": "B"})
    msp = doc.modelspace()
    sr = msp.add_blockref("CELL", (0, 0))
    sr.dxf.column_count = 3
    sr.dxf.row_count = 2
    sr.dxf.column_spacing = 5
    sr.dxf.row_spacing = 7
    turned = msp.add_blockref("CELL", (0, 0), dxfattribs={"rotation": 90})
    turned.dxf.column_count = 2
    turned.dxf.column_spacing = 20
    doc.saveas(os.path.join(OUT, "arrays.dxf"))


def arrays_elsewhere():
    # The 3 x 2 array of arrays() inserted at (10, 0) instead of the origin, and a block holding
    # a 2 x 2 array of the cell at its origin inserted at the origin: neither is a top-level
    # array at the origin, so both come in as copies (6 + 4 cells).
    doc = new()
    doc.layers.add("A")
    doc.layers.add("B")
    blk = doc.blocks.new(name="CELL", base_point=(0, 0))
    blk.add_line((0, 0), (2, 0), dxfattribs={"layer": "A", "thickness": 0.5})
    blk.add_circle((0, 0), 0.5, dxfattribs={"layer": "B"})
    group = doc.blocks.new(name="GROUP", base_point=(0, 0))
    inner = group.add_blockref("CELL", (0, 0))
    inner.dxf.column_count = 2
    inner.dxf.row_count = 2
    inner.dxf.column_spacing = 5
    inner.dxf.row_spacing = 7
    msp = doc.modelspace()
    moved = msp.add_blockref("CELL", (10, 0))
    moved.dxf.column_count = 3
    moved.dxf.row_count = 2
    moved.dxf.column_spacing = 5
    moved.dxf.row_spacing = 7
    msp.add_blockref("GROUP", (0, 100))
    doc.saveas(os.path.join(OUT, "arrays_elsewhere.dxf"))


def self_insert():
    doc = new()
    a = doc.blocks.new(name="LOOP_A")
    b = doc.blocks.new(name="LOOP_B")
    a.add_line((0, 0), (1, 0))
    a.add_blockref("LOOP_B", (1, 0))
    b.add_blockref("LOOP_A", (1, 0))
    doc.modelspace().add_blockref("LOOP_A", (0, 0))
    doc.saveas(os.path.join(OUT, "self_insert.dxf"))


def shapes():
    doc = new()
    msp = doc.modelspace()
    hatch = msp.add_hatch(dxfattribs={"layer": "H"})
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
    path = hatch.paths.add_edge_path(flags=16)
    for a, b in (((3, 3), (7, 3)), ((7, 3), (7, 7)), ((7, 7), (3, 7)), ((3, 7), (3, 3))):
        path.add_line(a, b)
    msp.add_ellipse((50, 0), major_axis=(10, 0), ratio=0.5, dxfattribs={"layer": "E"})
    msp.add_open_spline([(0, 50), (10, 60), (20, 50), (30, 60)], degree=3, dxfattribs={"layer": "S"})
    doc.saveas(os.path.join(OUT, "shapes.dxf"))


def texts():
    doc = new()
    msp = doc.modelspace()
    msp.add_text("HELLO", dxfattribs={"height": 2.0, "layer": "T", "insert": (0, 0)})
    msp.add_mtext("\\A1;one;two\\Pthree", dxfattribs={"char_height": 2.0, "layer": "T",
                                                       "insert": (0, 20)})
    doc.saveas(os.path.join(OUT, "texts.dxf"))


def transforms():
    # Inserts mirrored, turned and scaled, nested (a block inserting another twice, one of them
    # mirrored and on a layer of its own) and an array of the nesting block off the origin: what
    # ezdxf expands from it is what the reader must place (tests/importers/dxf_import_oracle.py).
    doc = new()
    doc.layers.add("M")
    arm = doc.blocks.new(name="ARM", base_point=(0, 0))
    arm.add_line((0, 0), (4, 1))
    arm.add_arc((4, 1), 1, 30, 200)
    arm.add_circle((1, 2), 0.5)
    two = doc.blocks.new(name="TWO", base_point=(1, 1))
    two.add_blockref("ARM", (1, 1), dxfattribs={"rotation": 30})
    two.add_blockref("ARM", (5, 1), dxfattribs={"xscale": -1, "rotation": 45, "layer": "M"})
    two.add_line((0, 5), (3, 5))
    msp = doc.modelspace()
    msp.add_blockref("ARM", (20, 0), dxfattribs={"xscale": -1, "rotation": 90, "layer": "M"})
    msp.add_blockref("ARM", (30, 0), dxfattribs={"yscale": -2, "xscale": 2})
    msp.add_blockref("TWO", (40, 10), dxfattribs={"rotation": -60, "xscale": 1.5,
                                                   "yscale": 1.5})
    grid = msp.add_blockref("TWO", (0, 40))
    grid.dxf.column_count = 2
    grid.dxf.row_count = 3
    grid.dxf.column_spacing = 12
    grid.dxf.row_spacing = 9
    doc.saveas(os.path.join(OUT, "transforms.dxf"))


def report():
    for name in sorted(os.listdir(OUT)):
        doc = ezdxf.readfile(os.path.join(OUT, name))
        counts = {}
        for e in doc.modelspace():
            counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
        print(name, counts)
        for e in doc.modelspace().query("ELLIPSE"):
            print("  ellipse area", math.pi * 10 * 5)


if __name__ == "__main__":
    # With names, only those drawings are written (the others stay as committed).
    os.makedirs(OUT, exist_ok=True)
    writers = {"geometry": geometry, "blocks": blocks, "arrays": arrays,
               "arrays_elsewhere": arrays_elsewhere,
               "self_insert": self_insert, "shapes": shapes, "texts": texts,
               "transforms": transforms}
    for name in sys.argv[1:] or writers:
        writers[name]()
    report()
