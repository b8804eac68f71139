#!/usr/bin/python3
"""Test-only count of a simple RS-274X file: per D code, the flashes (D03) and draws (D01) made
with it outside regions (G36/G37), modal operation codes included. Argument: the file. Prints
"<dcode> <count>" lines. Step-and-repeat blocks and macros' contents are not interpreted."""

import re
import sys

counts = {}
current, op, region = None, None, False
text = open(sys.argv[1]).read()
for block in text.replace("\n", "").replace("\r", "").split("*"):
    block = block.lstrip("%")
    # Parameters (two letters, such as ADD10 or LPD) define nothing this count needs.
    if re.match(r"^[A-Z]{2}", block) and block[0] not in "GDXYMIJ":
        continue
    if block.startswith(("AD", "AM")):
        continue
    if "G36" in block:
        region = True
    if "G37" in block:
        region = False
    m = re.search(r"D(\d+)$", block)
    coords = re.search(r"[XY]-?\d", block)
    if m and not coords:
        n = int(m.group(1))
        if n >= 10:
            current = n
        else:
            op = n
        continue
    if m:
        op = int(m.group(1))
    if coords and not region and current is not None and op in (1, 3):
        counts[current] = counts.get(current, 0) + 1
sys.stdout.write("".join("%d %d\n" % (d, counts[d]) for d in sorted(counts)))
