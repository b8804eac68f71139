# Shapes of a layer described one element a line (database units):
#   c x y r          round pad          b x y hx hy     box pad
#   o x y hx hy      oblong pad         t x1 y1 x2 y2 w  round trace of width w
#   s x1 y1 x2 y2 w  trace of a square brush
# With one file: prints the area of the union of its elements. With two: prints the distance
# between the union of the first file's elements and that of the second's.
import sys
from shapely.geometry import Point, LineString, box
from shapely.ops import unary_union


def read(path):
    shapes = []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        v = [float(x) for x in f[1:]]
        if f[0] == 'c':
            shapes.append(Point(v[0], v[1]).buffer(v[2], 16))
        elif f[0] == 'b':
            shapes.append(box(v[0] - v[2], v[1] - v[3], v[0] + v[2], v[1] + v[3]))
        elif f[0] == 'o':
            r = min(v[2], v[3])
            dx, dy = v[2] - r, v[3] - r
            shapes.append(LineString([(v[0] - dx, v[1] - dy), (v[0] + dx, v[1] + dy)]).buffer(r, 16)
                          if dx or dy else Point(v[0], v[1]).buffer(r, 16))
        elif f[0] in 'ts':
            seg = LineString([(v[0], v[1]), (v[2], v[3])])
            style = 1 if f[0] == 't' else 3
            shapes.append(seg.buffer(v[4] / 2, 16, cap_style=style) if seg.length
                          else Point(v[0], v[1]).buffer(v[4] / 2, 16))
    return unary_union(shapes)


if len(sys.argv) > 2:
    print('%.6f' % read(sys.argv[1]).distance(read(sys.argv[2])))
else:
    print('%.6f' % read(sys.argv[1]).area)
