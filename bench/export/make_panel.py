#!/usr/bin/env python3
"""Writes a production panel of one RS-274X layer: columns x rows copies of the file's body, each
copy's coordinates moved by its offset, under the file's own header.

    make_panel.py INPUT OUTPUT [COLUMNS [ROWS [GAP_INCH]]]

The copies sit apart by the layer's coordinate extent plus the gap (0.2 inch by default). Beside
OUTPUT, OUTPUT.window receives the panel's frame in inches, "x1 y1 x2 y2", the extent of every
coordinate grown by half an inch, for renderers that must cover the same area.

Only absolute coordinates with leading zeros omitted (or none omitted) are understood; anything
else is refused, since moving such numbers would need the file's format in full."""

import re
import sys

COORD = re.compile(r"([XY])([+-]?\d+)")


def split(text):
    """Header (parameter blocks and codes before the first coordinate or D-code selection) and
    body (the rest, without the end of file)."""
    lines = text.splitlines()
    header, body = [], []
    in_block = False
    for line in lines:
        if in_block or line.startswith("%"):
            (body if body else header).append(line)
            if line.count("%") % 2 == 1:
                in_block = not in_block
            continue
        if not body and not re.search(r"[XY][+-]?\d|D\d", line):
            header.append(line)
            continue
        if re.fullmatch(r"\s*M0?2\*\s*", line):
            continue
        body.append(line)
    return header, body


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    source, output = argv[1], argv[2]
    columns = int(argv[3]) if len(argv) > 3 else 5
    rows = int(argv[4]) if len(argv) > 4 else columns
    gap_inch = float(argv[5]) if len(argv) > 5 else 0.2
    text = open(source, encoding="latin-1").read()
    fs = re.search(r"%FS([LTD]?)([AI])X(\d)(\d)Y(\d)(\d)\*%", text)
    if not fs or fs.group(1) == "T" or fs.group(2) != "A" or re.search(r"G91", text):
        sys.exit(f"{source}: only absolute coordinates without trailing-zero omission are handled")
    decimals_x, decimals_y = int(fs.group(4)), int(fs.group(6))
    per_unit = 1.0 if "%MOIN" in text or "G70" in text else 25.4
    header, body = split(text)
    xs, ys = [], []
    for line in body:
        if line.startswith("%"):
            continue
        for axis, value in COORD.findall(line):
            (xs if axis == "X" else ys).append(int(value))
    if not xs or not ys:
        sys.exit(f"{source}: no coordinates")
    gap_x = round(gap_inch * per_unit * 10**decimals_x)
    gap_y = round(gap_inch * per_unit * 10**decimals_y)
    step_x = max(xs) - min(xs) + gap_x
    step_y = max(ys) - min(ys) + gap_y
    with open(output, "w", encoding="latin-1", newline="\n") as out:
        out.write("\n".join(header) + "\n")
        for r in range(rows):
            for c in range(columns):
                dx, dy = c * step_x, r * step_y

                def move(m):
                    v = int(m.group(2)) + (dx if m.group(1) == "X" else dy)
                    return f"{m.group(1)}{v}"

                for line in body:
                    out.write((line if line.startswith("%") else COORD.sub(move, line)) + "\n")
        out.write("M02*\n")
    to_inch_x = 1.0 / (per_unit * 10**decimals_x)
    to_inch_y = 1.0 / (per_unit * 10**decimals_y)
    x1 = min(xs) * to_inch_x - 0.5
    y1 = min(ys) * to_inch_y - 0.5
    x2 = (max(xs) + (columns - 1) * step_x) * to_inch_x + 0.5
    y2 = (max(ys) + (rows - 1) * step_y) * to_inch_y + 0.5
    with open(output + ".window", "w") as out:
        out.write(f"{x1:.4f} {y1:.4f} {x2:.4f} {y2:.4f}\n")


if __name__ == "__main__":
    main(sys.argv)
