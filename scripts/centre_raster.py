#!/usr/bin/python3
"""The exact centre-rule picture of a Gerber layer: pixel (i, j) is dark when its centre lies
inside or on one of the layer's dark objects, each object an exact shape (a round tool's stroke is
the set of points within half its diameter of the segment; a rectangle's stroke the box swept along
an axis; a flash's hole is left light), measured in reals with numpy: no polygon stands in for a
circle and nothing is rounded to a grid. The objects come from scripts/gerber_objects.cjs.

    centre_raster.py <objects file> <dpi> <x1> <y1> <x2> <y2> <png out>

The frame is in pixels (x1 / dpi inches and so on); the picture is written as a 1-bit grey PNG,
black where dark, its first row the top (largest y)."""
import struct
import sys
import zlib

import numpy as np

from object_lines import read_objects


def signed_distances(objects, x1, y1, width, height, dpi):
    """Per pixel centre the least signed distance to any object, in pixels (inside negative)."""
    tools, lines = read_objects(objects)
    best = np.full((height, width), np.inf)
    for f in lines:
        kind, sx, sy, hole = tools[f[1]]
        if f[0] == 'F':
            xa = xb = float(f[2])
            ya = yb = float(f[3])
        else:
            xa, ya, xb, yb = map(float, f[2:6])
        reach = max(sx, sy) / 2 + 2.0 / dpi
        i0 = max(0, int(np.floor((min(xa, xb) - reach - x1) * dpi)))
        i1 = min(width - 1, int(np.ceil((max(xa, xb) + reach - x1) * dpi)))
        j0 = max(0, int(np.floor((min(ya, yb) - reach - y1) * dpi)))
        j1 = min(height - 1, int(np.ceil((max(ya, yb) + reach - y1) * dpi)))
        if i1 < i0 or j1 < j0:
            continue
        X, Y = np.meshgrid(x1 + (np.arange(i0, i1 + 1) + 0.5) / dpi,
                           y1 + (np.arange(j0, j1 + 1) + 0.5) / dpi)
        if kind == 'C':
            dx, dy = xb - xa, yb - ya
            length2 = dx * dx + dy * dy
            if length2 == 0:
                d = np.hypot(X - xa, Y - ya)
            else:
                s = np.clip(((X - xa) * dx + (Y - ya) * dy) / length2, 0, 1)
                d = np.hypot(X - xa - s * dx, Y - ya - s * dy)
            sd = d - sx / 2
        elif f[0] == 'F':
            sd = np.maximum(np.abs(X - xa) - sx / 2, np.abs(Y - ya) - sy / 2)
        else:
            if xa != xb and ya != yb:
                sys.exit('%s: a rectangle drawn off the axes' % ' '.join(f))
            sd = np.maximum(np.maximum(min(xa, xb) - sx / 2 - X, X - max(xa, xb) - sx / 2),
                            np.maximum(min(ya, yb) - sy / 2 - Y, Y - max(ya, yb) - sy / 2))
        if f[0] == 'F' and hole > 0:
            sd = np.maximum(sd, hole / 2 - np.hypot(X - xa, Y - ya))
        view = best[j0:j1 + 1, i0:i1 + 1]
        np.minimum(view, sd * dpi, out=view)
    return best


def write_png_1bit(path, dark_top_down):
    height, width = dark_top_down.shape
    rows = np.packbits(~dark_top_down, axis=1)  # 1 = white
    raw = b''.join(b'\x00' + rows[y].tobytes() for y in range(height))

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        out.write(chunk(b'IEND', b''))


def main():
    objects, dpi = sys.argv[1], int(sys.argv[2])
    x1, y1, x2, y2 = map(int, sys.argv[3:7])
    sd = signed_distances(objects, x1 / dpi, y1 / dpi, x2 - x1, y2 - y1, dpi)
    write_png_1bit(sys.argv[7], (sd <= 0)[::-1])


if __name__ == '__main__':
    main()
