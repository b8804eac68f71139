#!/usr/bin/python3
"""Test-only count of an Excellon drill file: the sum, over every hit, of its tool's diameter,
each diameter first rounded to database units. Arguments: the file, database units per inch.
Prints the sum. Understands the header's T<n>C<diameter> lines (INCH), tool selections T<n> and
hit lines starting with X or Y."""

import re
import sys

per_inch = float(sys.argv[2])
diameters, tool, total = {}, None, 0
with open(sys.argv[1]) as f:
    for line in f:
        line = line.strip()
        m = re.match(r"^T(\d+)C([0-9.]+)", line)
        if m:
            d = float(m.group(2)) * per_inch
            diameters[int(m.group(1))] = int(d + 0.5)
            continue
        m = re.match(r"^T(\d+)$", line)
        if m:
            tool = int(m.group(1))
            continue
        if line[:1] in ("X", "Y") and tool in diameters:
            total += diameters[tool]
print(total)
