#!/usr/bin/env python3
"""Lists the Gerber files below the folders given that draw (D01 outside regions) with a
rectangle aperture off the axes, or draw arcs with one. Usage: scan_rectangle_draws.py FOLDER..."""
import os
import re
import sys

WORD = re.compile(r"([A-Z])([+-]?[0-9.]+)")


def commands(text):
    """Extended blocks (between % signs) and word commands (ended by '*')."""
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '%':
            j = text.find('%', i + 1)
            if j < 0:
                return
            for block in text[i + 1:j].split('*'):
                block = block.strip()
                if block:
                    yield True, block
            i = j + 1
        elif c in ' \r\n\t':
            i += 1
        else:
            j = text.find('*', i)
            if j < 0:
                return
            yield False, re.sub(r'\s', '', text[i:j])
            i = j + 1


def scan(path):
    with open(path, 'rb') as f:
        text = f.read().decode('latin-1')
    if '%FS' not in text and '%AD' not in text:
        return None
    fmt = {'zero': 'L', 'int': 2, 'dec': 4, 'inc': False}
    apertures = {}
    current = None
    x = y = 0.0
    interp = 1
    region = False
    last_d = 2
    slanted = arcs = rect_draws = 0
    samples = []

    def value(s, axis):
        if '.' in s:
            return float(s)
        neg = s.startswith('-')
        s = s.lstrip('+-')
        digits = fmt['int'] + fmt['dec']
        if fmt['zero'] == 'T':
            s = s.ljust(digits, '0')
        v = int(s) / 10 ** fmt['dec'] if s else 0
        return -v if neg else v

    for extended, cmd in commands(text):
        if extended:
            m = re.match(r'FS([LTD]?)([AI]?).*?X(\d)(\d)', cmd)
            if m:
                fmt['zero'] = m.group(1) or 'L'
                fmt['inc'] = m.group(2) == 'I'
                fmt['int'], fmt['dec'] = int(m.group(3)), int(m.group(4))
                continue
            m = re.match(r'ADD(\d+)([A-Za-z_$.][^,]*)', cmd)
            if m:
                apertures[int(m.group(1))] = m.group(2)
            continue
        if cmd.startswith('G04') or cmd.startswith('G4'):
            continue
        words = WORD.findall(cmd)
        has_xy = False
        nx, ny = x, y
        d = None
        for letter, num in words:
            if letter == 'G':
                g = int(float(num))
                if g in (1, 2, 3):
                    interp = g
                elif g == 36:
                    region = True
                elif g == 37:
                    region = False
            elif letter == 'X':
                v = value(num, 'X')
                nx = x + v if fmt['inc'] else v
                has_xy = True
            elif letter == 'Y':
                v = value(num, 'Y')
                ny = y + v if fmt['inc'] else v
                has_xy = True
            elif letter == 'D':
                d = int(float(num))
        if d is not None and d >= 10:
            current = d
            d = None
        if d is None and has_xy:
            d = last_d
        if d in (1, 2, 3):
            last_d = d
        if d == 1 and not region and current is not None:
            shape = apertures.get(current, '')
            if shape == 'R':
                rect_draws += 1
                if interp in (2, 3):
                    arcs += 1
                    if len(samples) < 3:
                        samples.append(('arc', current, x, y, nx, ny))
                elif abs(nx - x) > 1e-9 and abs(ny - y) > 1e-9:
                    slanted += 1
                    if len(samples) < 3:
                        samples.append(('line', current, x, y, nx, ny))
        if has_xy:
            x, y = nx, ny
    return rect_draws, slanted, arcs, samples


def main():
    files = 0
    found = []
    for root in sys.argv[1:]:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if name.lower().endswith(('.png', '.svg', '.json', '.md', '.zip')):
                    continue
                result = scan(path)
                if result is None:
                    continue
                files += 1
                rect_draws, slanted, arcs, samples = result
                if slanted or arcs:
                    found.append((path, rect_draws, slanted, arcs, samples))
    print(f"Gerber files scanned: {files}")
    for path, rect_draws, slanted, arcs, samples in found:
        print(f"{path}: {rect_draws} rectangle draws, {slanted} off the axes, {arcs} arcs; {samples}")
    if not found:
        print("No draw with a rectangle aperture off the axes, and no arc drawn with one.")


if __name__ == '__main__':
    main()
