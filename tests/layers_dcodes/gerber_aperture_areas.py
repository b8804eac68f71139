# The area of every aperture a Gerber file defines, from its %AD and %AM text alone (shapely):
# prints the unit ("UNIT IN" or "UNIT MM"), then "D<number> <area>" per definition in square
# units. Round shapes are drawn with 1024 segments per circle (area within 0.001 %).
import math
import re
import sys

from shapely.affinity import rotate
from shapely.geometry import Point, Polygon, box
from shapely.geometry.polygon import orient
from shapely.validation import make_valid

SEGMENTS = 256  # per quarter circle
EMPTY = Polygon()


def circle(d, x=0.0, y=0.0):
    return Point(x, y).buffer(d / 2.0, resolution=SEGMENTS) if d > 0 else EMPTY


def turned(g, degrees):
    return rotate(g, degrees, origin=(0, 0)) if degrees else g


def value(text, variables):
    expr = text.strip().replace('x', '*').replace('X', '*')
    expr = re.sub(r'\$(\d+)', lambda m: '(%r)' % variables.get(int(m.group(1)), 0.0), expr)
    if not re.fullmatch(r'[0-9eE+\-*/(). ]*', expr):
        raise ValueError('not an expression: ' + text)
    return float(eval(expr, {'__builtins__': {}}, {}))


def line(w, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length = math.hypot(dx, dy)
    if length == 0 or w <= 0:
        return EMPTY
    nx, ny = -dy / length * w / 2, dx / length * w / 2
    return Polygon([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (x1 - nx, y1 - ny)])


def valid(p):
    return p if p.is_valid else make_valid(p)


def primitive(code, a):
    """(exposure on, shape) of one macro primitive."""
    def at(i, default=0.0):
        return a[i] if i < len(a) else default
    if code == 1:
        return at(0) != 0, turned(circle(at(1), at(2), at(3)), at(4))
    if code in (2, 20):
        return at(0) != 0, turned(line(at(1), at(2), at(3), at(4), at(5)), at(6))
    if code == 21:
        w, h, x, y = at(1), at(2), at(3), at(4)
        return at(0) != 0, turned(box(x - w / 2, y - h / 2, x + w / 2, y + h / 2), at(5))
    if code == 22:
        w, h, x, y = at(1), at(2), at(3), at(4)
        return at(0) != 0, turned(box(x, y, x + w, y + h), at(5))
    if code == 4:
        n = int(at(1))
        pts = [(at(2 + 2 * i), at(3 + 2 * i)) for i in range(n + 1)]
        return at(0) != 0, turned(valid(Polygon(pts)), at(2 + 2 * (n + 1)))
    if code == 5:
        n, x, y, d = int(at(1)), at(2), at(3), at(4)
        pts = [(x + d / 2 * math.cos(2 * math.pi * i / n), y + d / 2 * math.sin(2 * math.pi * i / n))
               for i in range(n)]
        return at(0) != 0, turned(Polygon(pts), at(5))
    if code == 6:
        x, y, outer, thick, gap, rings, cross_w, cross_l, rot = [at(i) for i in range(9)]
        shape = EMPTY
        d = outer
        for _ in range(int(rings)):
            if d <= 0:
                break
            shape = shape.union(circle(d, x, y).difference(circle(d - 2 * thick, x, y)))
            d -= 2 * (thick + gap)
        shape = shape.union(box(x - cross_l / 2, y - cross_w / 2, x + cross_l / 2, y + cross_w / 2))
        shape = shape.union(box(x - cross_w / 2, y - cross_l / 2, x + cross_w / 2, y + cross_l / 2))
        return True, turned(shape, rot)
    if code == 7:
        x, y, outer, inner, gap, rot = [at(i) for i in range(6)]
        ring = circle(outer, x, y).difference(circle(inner, x, y))
        cross = box(x - outer, y - gap / 2, x + outer, y + gap / 2).union(
            box(x - gap / 2, y - outer, x + gap / 2, y + outer))
        return True, turned(ring.difference(cross), rot)
    raise ValueError('primitive %d' % code)


def macro_shape(statements, params):
    variables = {i + 1: p for i, p in enumerate(params)}
    shape = EMPTY
    for s in statements:
        s = s.strip()
        if not s or s.startswith('0'):
            continue
        if s.startswith('$'):
            name, expr = s[1:].split('=', 1)
            variables[int(name)] = value(expr, variables)
            continue
        fields = s.split(',')
        on, g = primitive(int(fields[0]), [value(f, variables) for f in fields[1:]])
        shape = shape.union(g) if on else shape.difference(g)
    return shape


def standard_shape(kind, p):
    def at(i, default=0.0):
        return p[i] if i < len(p) else default
    if kind == 'C':
        shape, hole = circle(at(0)), at(1)
    elif kind == 'R':
        w, h = at(0), at(1)
        shape, hole = box(-w / 2, -h / 2, w / 2, h / 2), at(2)
    elif kind == 'O':
        w, h = at(0), at(1)
        if w >= h:
            shape = line(h, -(w - h) / 2, 0, (w - h) / 2, 0).union(circle(h, -(w - h) / 2, 0)).union(
                circle(h, (w - h) / 2, 0))
        else:
            shape = line(w, 0, -(h - w) / 2, 0, (h - w) / 2).union(circle(w, 0, -(h - w) / 2)).union(
                circle(w, 0, (h - w) / 2))
        hole = at(2)
    elif kind == 'P':
        d, n, rot = at(0), int(at(1)), at(2)
        pts = [(d / 2 * math.cos(2 * math.pi * i / n), d / 2 * math.sin(2 * math.pi * i / n))
               for i in range(n)]
        shape, hole = turned(Polygon(pts), rot), at(3)
    else:
        raise ValueError('aperture ' + kind)
    return shape.difference(circle(hole)) if hole > 0 else shape


def main(path):
    text = open(path).read()
    macros = {}
    unit = 'IN'
    for block in re.findall(r'%([^%]*)%', text):
        statements = [s.strip() for s in block.split('*')]
        head = statements[0]
        if head.startswith('MO'):
            unit = head[2:4]
        elif head.startswith('AM'):
            macros[head[2:]] = statements[1:]
        elif head.startswith('ADD'):
            m = re.fullmatch(r'ADD(\d+)([^,]+)(?:,(.*))?', head)
            number, name = int(m.group(1)), m.group(2)
            params = [float(v) for v in m.group(3).split('X')] if m.group(3) else []
            shape = macro_shape(macros[name], params) if name in macros else standard_shape(name, params)
            print('D%d %.12g' % (number, shape.area))
    print('UNIT ' + unit)


if __name__ == '__main__':
    main(sys.argv[1])
