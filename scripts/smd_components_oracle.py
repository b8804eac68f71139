#!/usr/bin/env python3
"""Which components count as surface-mounted by the rule of Select SMD Components, read
independently of the program: the flashed pads of a solder-mask Gerber file (RS-274X with
circle, rectangle and obround apertures), less every pad that a hit of a plated Excellon drill
file passes through, and the pin centres of the components (a file of lines
"<designator> TAB <x mil> TAB <y mil>"). A component is SMD when one of its pin centres lies on a
remaining mask pad. Prints the SMD designators, one a line, sorted.

usage: smd_components_oracle.py MASK.gbr PLATED.drl PINS.txt
"""
import re
import sys


def read_mask(path):
    text = open(path, encoding='latin-1').read()
    fs = re.search(r'%FSLAX(\d)(\d)Y\d\d\*%', text)
    decimals = int(fs.group(2))
    scale = 1000.0 if '%MOIN*%' in text else 1000.0 / 25.4  # to mils
    apertures = {}
    for m in re.finditer(r'%ADD(\d+)([CRO]),([\d.]+)(?:X([\d.]+))?\*%', text):
        w = float(m.group(3)) * scale
        h = float(m.group(4)) * scale if m.group(4) else w
        apertures[int(m.group(1))] = (m.group(2), w, h)
    pads = []
    current = None
    x = y = 0.0
    for block in re.sub(r'%[^%]*%', '', text).replace('\n', '').split('*'):
        d = re.match(r'^(?:G54)?D(\d+)$', block)
        if d and int(d.group(1)) >= 10:
            current = apertures.get(int(d.group(1)))
            continue
        m = re.match(r'^(?:X(-?\d+))?(?:Y(-?\d+))?D0?([123])$', block)
        if not m:
            continue
        if m.group(1):
            x = int(m.group(1)) / 10 ** decimals * scale
        if m.group(2):
            y = int(m.group(2)) / 10 ** decimals * scale
        if m.group(3) == '3' and current:
            pads.append((current[0], x, y, current[1], current[2]))
    return pads


def read_drill(path):
    hits = []
    inch = True
    x = y = 0.0

    # Leading zeros kept, two integer digits.
    def value(t):
        sign = -1 if t.startswith('-') else 1
        t = t.lstrip('-')
        return sign * int(t) / 10 ** (len(t) - 2) * (1000.0 if inch else 1000.0 / 25.4)

    for line in open(path, encoding='latin-1'):
        line = line.strip()
        if line.startswith('METRIC'):
            inch = False
        # A coordinate left out keeps its last value.
        m = re.match(r'^(?:X(-?\d+))?(?:Y(-?\d+))?$', line)
        if not m or not (m.group(1) or m.group(2)):
            continue
        if m.group(1):
            x = value(m.group(1))
        if m.group(2):
            y = value(m.group(2))
        hits.append((x, y))
    return hits


def contains(pad, px, py):
    kind, x, y, w, h = pad
    if abs(px - x) > w / 2 + 1e-6 or abs(py - y) > h / 2 + 1e-6:
        return False
    if kind == 'C':
        return (px - x) ** 2 + (py - y) ** 2 <= (w / 2) ** 2 + 1e-6
    return True


def main():
    pads = read_mask(sys.argv[1])
    pierced = set()
    for hx, hy in read_drill(sys.argv[2]):
        for i, pad in enumerate(pads):
            if contains(pad, hx, hy):
                pierced.add(i)
    left = [p for i, p in enumerate(pads) if i not in pierced]
    smd = set()
    for line in open(sys.argv[3]):
        ref, px, py = line.rstrip('\n').split('\t')
        if any(contains(p, float(px), float(py)) for p in left):
            smd.add(ref)
    for ref in sorted(smd):
        print(ref)


if __name__ == '__main__':
    main()
