#!/usr/bin/python3
"""Writes the boundaries of a GDS-TXT file as a GDSII stream with gdspy (Debian python3-gdspy),
for the GDS-TXT tests: the same polygons by an independent writer, for KLayout to compare with
its own reading of the text.

Arguments: the GDS-TXT file (UNITS form, as our writer writes it), the GDSII file to write.
Only what the test needs is read: the UNITS line, and per BOUNDARY its LAYER and XY vertices.
The library's user unit and precision are both the file's database unit, so that every vertex is
written as the integer it is in the text.
"""
import re
import sys

import gdspy


def main(source, target):
    unit = None
    polygons = []  # (layer, [(x, y), ...])
    layer = None
    points = None
    with open(source) as f:
        for raw in f:
            line = raw.strip().rstrip(";").strip()
            if not line:
                continue
            if line.startswith("UNITS"):
                unit = float(line.split()[2])
            elif line == "BOUNDARY":
                layer, points = None, []
            elif line.startswith("LAYER") and points is not None:
                layer = int(line.split()[1])
            elif line == "ENDEL" and points is not None:
                # The closing vertex repeats the first.
                if len(points) > 1 and points[0] == points[-1]:
                    points.pop()
                polygons.append((layer, points))
                points = None
            elif points is not None:
                m = re.match(r"(?:XY\s+)?(-?\d+):\s*(-?\d+)$", line)
                if m:
                    points.append((int(m.group(1)), int(m.group(2))))
    if unit is None:
        sys.exit("no UNITS line in " + source)
    lib = gdspy.GdsLibrary(unit=unit, precision=unit)
    cell = gdspy.Cell("cell", exclude_from_current=True)
    lib.add(cell)
    for layer, pts in polygons:
        cell.add(gdspy.Polygon(pts, layer=layer, datatype=0))
    lib.write_gds(target)
    print(len(polygons))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
