"""Reading the objects file that scripts/gerber_objects.cjs writes from @tracespace/parser's
reading of a Gerber layer (its first lines say the form), in inches."""


def read_objects(path):
    """The tools, name to (kind 'C' or 'R', width, height, hole diameter), and the object lines
    split into their fields, in file order."""
    tools = {}
    objects = []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == 'T':
            hole = float(f[f.index('hole') + 1]) if 'hole' in f else 0.0
            if f[2] == 'circle':
                tools[f[1]] = ('C', float(f[3]), float(f[3]), hole)
            else:
                tools[f[1]] = ('R', float(f[3]), float(f[4]), hole)
            continue
        objects.append(f)
    return tools, objects
