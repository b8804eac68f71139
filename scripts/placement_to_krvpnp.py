#!/usr/bin/env python3
"""Test fixture maker: turns a Protel pick-and-place CSV or a PCB X-Y (.xy) file into the
program's tab-separated pick-and-place file without an attached library (every footprint then
comes in as the default package). Lengths stay in mils.

usage: placement_to_krvpnp.py INPUT OUTPUT
"""
import csv
import sys


def rows_of(path):
    with open(path, newline="", encoding="latin-1") as f:
        text = f.read().splitlines()
    if path.lower().endswith(".csv"):
        reader = csv.reader(text)
        header = next(reader)
        col = {name: i for i, name in enumerate(header)}
        for r in reader:
            if len(r) < len(header):
                continue
            yield (r[col["Designator"]], r[col["Comment"]], r[col["Footprint"]],
                   r[col["Mid X"]].replace("mil", ""), r[col["Mid Y"]].replace("mil", ""),
                   "Bottom" if r[col["Layer"]] == "B" else "Top", r[col["Rotation"]])
    else:
        for r in csv.reader(line for line in text if line and not line.startswith("#")):
            # RefDes, Description, Value, X, Y, rotation, top/bottom
            yield (r[0], r[2], r[1], r[3], r[4],
                   "Bottom" if r[6].strip().lower() == "bottom" else "Top", r[5])


def main():
    src, dst = sys.argv[1], sys.argv[2]
    out = ["REFDES\tMFGPN\tFOOTPRINT\tLOCATIONX\tLOCATIONY\tSIDE\tORIENTATION\tDNP"]
    for ref, part, footprint, x, y, side, angle in rows_of(src):
        footprint = footprint.replace("\t", " ")
        out.append("\t".join([ref, part or "Unknown", footprint, x, y, side, angle, "No"]))
    out.append("Units\tmil")
    out.append("AttachedLibraryName\t")
    with open(dst, "w", newline="") as f:
        f.write("\r\n".join(out) + "\r\n")


if __name__ == "__main__":
    main()
