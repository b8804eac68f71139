#!/usr/bin/env python3
"""Draws the view's tool cursors into view/ui/cursors/<id>.png (32 x 32, RGBA).

Every cursor is a thin crosshair (hot spot at its centre) or an arrow (hot spot at its tip),
with a badge that tells the tools apart: a plus for the Shift (add) forms, a minus for the Ctrl
(remove) forms, a magnifier for the zoom tool, a hand for panning, and the low bits of the
resource id as a dot row so that no two images are the same. The hot spots are listed in
view/ui/view_cursors.cpp; run this script again after changing a shape.
"""
import os
import struct
import sys
import zlib

SIZE = 32
ARROW = {283, 309, 310, 869, 870, 871, 610, 611, 612, 617, 618, 619, 477, 894}
PLUS = {309, 870, 611, 618, 1358, 303}
MINUS = {310, 871, 612, 619, 2067}
IDS = [283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 301, 303, 304, 305, 306,
       307, 308, 309, 310, 311, 312, 313, 314, 315, 452, 477, 486, 520, 524, 543, 561, 563, 564,
       567, 568, 569, 570, 571, 572, 573, 610, 611, 612, 617, 618, 619, 632, 869, 870, 871, 894,
       1353, 1354, 1355, 1358, 2067]


def blank():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def put(img, x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = c


def outlined(img, pts):
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    for x, y in pts:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if img[y + dy][x + dx][3] == 0 if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE else False:
                    put(img, x + dx, y + dy, black)
    for x, y in pts:
        put(img, x, y, white)


def crosshair():
    pts = [(x, 15) for x in range(4, 27) if abs(x - 15) > 1]
    pts += [(15, y) for y in range(4, 27) if abs(y - 15) > 1]
    return pts


def arrow():
    pts = []
    for y in range(0, 17):
        pts.append((0, y))
        pts.append((y * 10 // 16, y))
    for x in range(0, 11):
        pts.append((x, 16 - x * 6 // 10 if x <= 10 else 10))
    return pts


def magnifier():
    pts = []
    for a in range(0, 360, 6):
        import math
        pts.append((int(round(12 + 7 * math.cos(math.radians(a)))),
                    int(round(12 + 7 * math.sin(math.radians(a))))))
    pts += [(17 + i, 17 + i) for i in range(0, 10)]
    return pts


def hand():
    pts = []
    for finger in range(4):
        x = 9 + finger * 4
        pts += [(x, y) for y in range(6 + (finger % 2) * 2, 20)]
    pts += [(x, 20) for x in range(9, 22)] + [(x, 27) for x in range(11, 21)]
    pts += [(9, y) for y in range(20, 26)] + [(21, y) for y in range(20, 27)]
    return pts


def badge(cursor_id):
    pts = []
    if cursor_id in PLUS:
        pts += [(x, 27) for x in range(24, 31)] + [(27, y) for y in range(24, 31)]
    elif cursor_id in MINUS:
        pts += [(x, 27) for x in range(24, 31)]
    # The id's low bits as a dot row on the left edge, one dot a bit.
    for bit in range(10):
        if cursor_id >> bit & 1:
            pts.append((2, 30 - bit * 2 if bit < 6 else 30 - (bit - 6) * 2))
            if bit >= 6:
                pts[-1] = (5, 30 - (bit - 6) * 2)
    return pts


def png(img):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in img)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "view", "ui", "cursors")
    os.makedirs(out, exist_ok=True)
    for cursor_id in IDS:
        img = blank()
        if cursor_id in (301, 303):
            shape = magnifier()
        elif cursor_id == 543:
            shape = hand()
        elif cursor_id in ARROW:
            shape = arrow()
        else:
            shape = crosshair()
        outlined(img, shape + badge(cursor_id))
        with open(os.path.join(out, f"{cursor_id}.png"), "wb") as f:
            f.write(png(img))
    return 0


if __name__ == "__main__":
    sys.exit(main())
