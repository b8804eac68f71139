#!/usr/bin/python3
"""Reads SVG pictures with Python's own XML parser for the Print To ".svg" menu test.

Arguments: SVG files. Writes a JSON object to stdout, one record per file (by its base name):
the picture's size in picture units (its background rectangle's) and its physical width and
height (millimetres) with its viewBox, the number of elements of each drawing tag (circle, rect, use,
line, path, g), the ids defined and the references of the "use" elements that name no defined
id, and whether every line of the file ends in CR LF.
"""
import json
import os
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}href"


def read(path):
    with open(path, "rb") as f:
        raw = f.read()
    lines = raw.split(b"\n")
    crlf = all(line.endswith(b"\r") for line in lines[:-1]) and lines[-1] == b""
    root = ET.fromstring(raw)
    counts = {}
    ids = set()
    refs = []
    for e in root.iter():
        tag = e.tag[len(SVG):] if e.tag.startswith(SVG) else e.tag
        counts[tag] = counts.get(tag, 0) + 1
        if "id" in e.attrib:
            ids.add(e.attrib["id"])
        if tag == "use":
            refs.append(e.attrib.get(XLINK, ""))
    background = next(root.iter(SVG + "rect"))
    return {
        "root": root.tag,
        "width": int(background.attrib["width"]),
        "height": int(background.attrib["height"]),
        "physical": [root.attrib["width"], root.attrib["height"]],
        "viewBox": root.attrib.get("viewBox", ""),
        "counts": counts,
        "ids": sorted(ids),
        "undefined_refs": sorted({r for r in refs if r[1:] not in ids or not r.startswith("#")}),
        "crlf": crlf,
    }


def main():
    out = {}
    for path in sys.argv[1:]:
        try:
            out[os.path.basename(path)] = read(path)
        except Exception as e:  # reported to the test as the file's failure
            out[os.path.basename(path)] = {"failure": repr(e)}
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
