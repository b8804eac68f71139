#!/usr/bin/env python3
"""Writes the small hand-made ODB++ job the ODB++ import tests read.

tests/importers/fixtures/odb/tiny_job/   the job folder (one layer file compressed as .Z)
tests/importers/fixtures/odb/tiny_job.tgz   the same job as an archive
tests/importers/fixtures/odb/tiny_job_nets.txt   the net names of the cadnet netlist's points,
    one "<x> <y> <side> <name>" line each, as the test-only reader below finds them
tests/importers/fixtures/odb/rich_job/   a second job folder that both import roads must read
    alike: every standard symbol the converter knows (octagons and diamonds regular and not),
    the eight pad orientations and free
    angles with and without mirror, a user symbol turned and mirrored, arcs both ways, a
    surface with an arc edge cleared by a negative pad and a negative surface, a turned text,
    a layer file in millimetres, a solder mask layer, two drill sizes, a netlist with a
    no-connection net, and a panel whose steps are nested, turned and mirrored

The job: a matrix with a component layer, two copper layers and a drill layer spanning them;
a board step "pcb" with pads (one turned), a trace, an arc, a surface with a hole, a text, a
user symbol and a ring, two drilled holes with their tool, one component with its package and
a cadnet netlist; a panel step "panel" with a fiducial that repeats the board twice.
Run once from the repository root; the outputs are committed.
"""
import io
import os
import shutil
import sys
import tarfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "importers",
                    "fixtures", "odb")


def lzw_compress(data: bytes) -> bytes:
    """Unix compress (.Z), block mode, 16 bits maximum; small inputs only (9-bit codes)."""
    out = bytearray(b"\x1f\x9d\x90")
    table = {bytes([i]): i for i in range(256)}
    next_code = 257
    codes = []
    w = b""
    for c in data:
        wc = w + bytes([c])
        if wc in table:
            w = wc
        else:
            codes.append(table[w])
            table[wc] = next_code
            next_code += 1
            w = bytes([c])
    if w:
        codes.append(table[w])
    if next_code > 511:
        sys.exit("the compressed file needs wider codes than this writer makes")
    bits = 0
    nbits = 0
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


FILES = {
    "matrix/matrix": """STEP {
    COL=1
    NAME=pcb
}

STEP {
    COL=2
    NAME=panel
}

LAYER {
    ROW=1
    CONTEXT=BOARD
    TYPE=COMPONENT
    NAME=comp_+_top
    POLARITY=POSITIVE
}

LAYER {
    ROW=2
    CONTEXT=BOARD
    TYPE=SIGNAL
    NAME=top
    POLARITY=POSITIVE
}

LAYER {
    ROW=3
    CONTEXT=BOARD
    TYPE=SIGNAL
    NAME=bottom
    POLARITY=POSITIVE
}

LAYER {
    ROW=4
    CONTEXT=BOARD
    TYPE=DRILL
    NAME=drill
    POLARITY=POSITIVE
    START_NAME=top
    END_NAME=bottom
}

LAYER {
    ROW=5
    CONTEXT=MISC
    TYPE=DOCUMENT
    NAME=notes
    POLARITY=POSITIVE
}
""",
    "steps/pcb/stephdr": """UNITS=INCH
X_DATUM=0
Y_DATUM=0
""",
    "steps/panel/stephdr": """UNITS=INCH
X_DATUM=0
Y_DATUM=0
STEP-REPEAT {
    NAME=pcb
    X=0.5
    Y=0.5
    DX=1.5
    DY=0
    NX=2
    NY=1
    ANGLE=0
    MIRROR=NO
}
""",
    "steps/pcb/layers/top/features": """UNITS=INCH
#
# Feature symbol names
#
$0 r10
$1 rect60x40
$2 logo
$3 donut_r50x30
@0 .smd
F 8
P 0.2 0.2 1 P 0 0;0
P 0.8 0.2 1 P 0 1
L 0.2 0.2 0.8 0.2 0 P 0
A 0.2 0.6 0.8 0.6 0.5 0.6 0 P 0 Y
P 0.5 0.9 2 P 0 0
P 0.9 0.9 3 P 0 0
S P 0
OB 0.05 0.05 I
OS 0.05 0.35
OS 0.15 0.35
OS 0.15 0.05
OS 0.05 0.05
OE
OB 0.08 0.1 H
OS 0.12 0.1
OS 0.12 0.2
OS 0.08 0.2
OS 0.08 0.1
OE
SE
T 0.1 0.95 standard P 0 0.05 0.06 1.0 'QX' 1
""",
    "steps/pcb/layers/bottom/features.Z": """UNITS=INCH
$0 r10
$1 rect60x40
P 0.2 0.2 1 P 0 0
P 0.8 0.2 1 P 0 0
L 0.2 0.2 0.8 0.2 0 P 0
""",
    "steps/pcb/layers/drill/features": """UNITS=INCH
$0 r12
P 0.2 0.2 0 P 0 0
P 0.8 0.2 0 P 0 0
""",
    "steps/pcb/layers/drill/tools": """UNITS=INCH
THICKNESS=0
USER_PARAMS=
TOOLS {
    NUM=1
    TYPE=PLATED
    TYPE2=STANDARD
    FINISH_SIZE=12
    DRILL_SIZE=12
}
""",
    "steps/pcb/layers/comp_+_top/components": """UNITS=INCH
# CMP 0
CMP 0 0.5 0.4 0 N U1 SO8-PART
PRP PART_NO 'ABC123'
""",
    "steps/pcb/eda/data": """HDR Quillon test job
UNITS=INCH
LYR top bottom
NET GND
NET SIG1
PKG SO8 0.05 -0.1 -0.1 0.1 0.1
RC -0.1 -0.1 0.2 0.2
PIN 1 S -0.05 0 0 E U
RC -0.07 -0.02 0.04 0.04
PIN 2 S 0.05 0 0 E U
RC 0.03 -0.02 0.04 0.04
""",
    "steps/pcb/netlists/cadnet/netlist": """H optimize n staggered n
$0 GND
$1 SIG1
0 0.005 0.2 0.2 T e e staggered 0 0 0
1 0.005 0.8 0.2 B e e staggered 0 0 0
1 0.0 0.5 0.4 T 0.01 0.01 m e
""",
    "steps/panel/layers/top/features": """UNITS=INCH
$0 r40
P 0.1 0.1 0 P 0 0
""",
    "symbols/logo/features": """UNITS=INCH
$0 r5
L -0.02 0 0.02 0 0 P 0
P 0 0.02 0 P 0 0
""",
}


RICH_FILES = {
    "matrix/matrix": """STEP {
    COL=1
    NAME=pcb
}

STEP {
    COL=2
    NAME=array
}

STEP {
    COL=3
    NAME=panel
}

LAYER {
    ROW=1
    CONTEXT=BOARD
    TYPE=SOLDER_MASK
    NAME=smt
    POLARITY=POSITIVE
}

LAYER {
    ROW=2
    CONTEXT=BOARD
    TYPE=SIGNAL
    NAME=top
    POLARITY=POSITIVE
}

LAYER {
    ROW=3
    CONTEXT=BOARD
    TYPE=SIGNAL
    NAME=bottom
    POLARITY=POSITIVE
}

LAYER {
    ROW=4
    CONTEXT=BOARD
    TYPE=DRILL
    NAME=drill
    POLARITY=POSITIVE
    START_NAME=top
    END_NAME=bottom
}
""",
    "steps/pcb/stephdr": """UNITS=INCH
X_DATUM=0
Y_DATUM=0
""",
    "steps/array/stephdr": """UNITS=INCH
X_DATUM=0
Y_DATUM=0
STEP-REPEAT {
    NAME=pcb
    X=0
    Y=0
    DX=1.2
    DY=1.5
    NX=2
    NY=2
    ANGLE=0
    MIRROR=NO
}
""",
    "steps/panel/stephdr": """UNITS=INCH
X_DATUM=0
Y_DATUM=0
STEP-REPEAT {
    NAME=array
    X=0.5
    Y=0.5
    DX=0
    DY=0
    NX=1
    NY=1
    ANGLE=0
    MIRROR=NO
}
STEP-REPEAT {
    NAME=pcb
    X=5
    Y=0.5
    DX=0
    DY=0
    NX=1
    NY=1
    ANGLE=90
    MIRROR=NO
}
STEP-REPEAT {
    NAME=pcb
    X=5
    Y=4
    DX=0
    DY=0
    NX=1
    NY=1
    ANGLE=180
    MIRROR=YES
}
""",
    "steps/pcb/layers/top/features": """UNITS=INCH
$0 r10
$1 rect60x40
$2 oval50x30
$3 oct60x60x15
$4 di50x70
$5 thr80x60x45x4x12
$6 donut_r70x40
$7 mark
$8 rect80x40xr10
$9 s30
$10 oct60x60x17.574
$11 di50x50
P 0.1 0.1 1 P 0 0
P 0.3 0.1 1 P 0 1
P 0.5 0.1 2 P 0 2
P 0.7 0.1 2 P 0 5
P 0.9 0.1 3 P 0 0
P 0.1 0.3 4 P 0 3
P 0.3 0.3 5 P 0 0
P 0.5 0.3 6 P 0 0
P 0.7 0.3 7 P 0 1
P 0.9 0.3 7 P 0 6
P 0.1 0.5 1 P 0 8 30
P 0.9 0.5 8 P 0 1
P 0.3 0.62 10 P 0 0
P 0.5 0.62 11 P 0 1
P 0.3 0.5 9 P 0 0
P 0.5 0.5 1 P 0 9 45
P 0.7 0.5 7 P 0 9 30
L 0.1 0.7 0.9 0.7 0 P 0
A 0.2 0.8 0.4 0.8 0.3 0.8 0 P 0 Y
A 0.6 0.8 0.8 0.8 0.7 0.8 0 P 0 N
S P 0
OB 0.05 0.9 I
OS 0.45 0.9
OC 0.45 1.1 0.45 1.0 N
OS 0.05 1.1
OS 0.05 0.9
OE
SE
P 0.2 1.0 0 N 0 0
S N 0
OB 0.3 0.95 I
OS 0.4 0.95
OS 0.4 1.05
OS 0.3 1.05
OS 0.3 0.95
OE
SE
P 0.35 1.0 0 P 0 0
T 0.7 0.95 standard P 1 0.05 0.06 1.0 'AB' 1
""",
    "steps/pcb/layers/bottom/features": """UNITS=MM
$0 r254
$1 rect1524x1016
$2 oval1270x762
P 2.54 2.54 1 P 0 0
P 12.7 2.54 1 P 0 7
P 22.86 2.54 2 P 0 4
L 2.54 2.54 12.7 2.54 0 P 0
T 5.08 12.7 standard P 0 1.27 1.524 1.0 'BOT' 1
""",
    "steps/pcb/layers/smt/features": """UNITS=INCH
$0 rect70x50
$1 r20
P 0.1 0.1 0 P 0 0
P 0.3 0.1 0 P 0 1
P 0.9 0.3 1 P 0 0
""",
    "steps/pcb/layers/drill/features": """UNITS=INCH
$0 r12
$1 r20
P 0.1 0.1 0 P 0 0
P 0.3 0.1 0 P 0 0
P 0.5 0.1 1 P 0 0
""",
    "steps/pcb/layers/drill/tools": """UNITS=INCH
THICKNESS=0
USER_PARAMS=
TOOLS {
    NUM=1
    TYPE=PLATED
    TYPE2=STANDARD
    FINISH_SIZE=12
    DRILL_SIZE=12
}
TOOLS {
    NUM=2
    TYPE=VIA
    TYPE2=STANDARD
    FINISH_SIZE=20
    DRILL_SIZE=20
}
""",
    "steps/pcb/netlists/cadnet/netlist": """H optimize n staggered n
$0 GND
$1 VCC
$2 $NONE$
0 0.005 0.1 0.1 B e e staggered 0 0 0
0 0.005 0.3 0.1 T e e staggered 0 0 0
1 0.005 0.5 0.1 B e e staggered 0 0 0
2 0.005 0.9 0.5 T e e staggered 0 0 0
1 0.005 0.3 0.3 T e e staggered 0 0 0
1 0.0 0.9 0.3 T 0.01 0.01 m e
""",
    "symbols/mark/features": """UNITS=INCH
$0 r5
$1 rect20x10
L -0.02 0 0.03 0 0 P 0
P 0 0.02 1 P 0 0
""",
}


def netlist_points(text):
    """The test-only reader of a cadnet netlist: (x, y, side, net name) per point."""
    names = {}
    points = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("$"):
            index, _, name = line[1:].partition(" ")
            names[int(index)] = name
        elif line[:1].isdigit():
            items = line.split()
            points.append((float(items[2]), float(items[3]), items[4], int(items[0])))
    return [(x, y, side, names.get(net, "")) for x, y, side, net in points]


def numpres_files(testdata):
    """The files of the job made from gerbv's numpres board and pcb-rnd's netlist of it."""
    pcb = open(os.path.join(testdata, "gerbv", "example", "numpres", "numpres.pcb")).read()
    height = None
    groups = {}
    layer = None
    traces = {"top": [], "bottom": []}
    for line in pcb.splitlines():
        line = line.strip()
        if line.startswith("PCB("):
            height = int(line.split()[-1].rstrip(")"))
        elif line.startswith("Groups("):
            # "1,2,3,s:4,5,6,c:7:8:": the solder side's group, the component side's group.
            for group in line[len('Groups("'):-2].split(":"):
                items = group.split(",")
                side = "bottom" if "s" in items else "top" if "c" in items else None
                for item in items:
                    if item.isdigit() and side:
                        groups[int(item)] = side
        elif line.startswith("Layer("):
            layer = groups.get(int(line[len("Layer("):].split()[0]))
        elif line.startswith("Line(") and layer:
            x1, y1, x2, y2, width = (int(v) for v in line[len("Line("):].split()[:5])
            traces[layer].append((x1, height - y1, x2, height - y2, width))
    pads = []
    for line in open(os.path.join(ROOT, "..", "numpres.net")):
        if not line.startswith("317"):
            continue
        name = line[3:17].strip()
        hole = int(line[33:37])
        x = int(line[42:49])
        y = int(line[50:57])
        w = int(line[58:62])
        h = int(line[63:67])
        # Netlist units of 0.0001 inch; sizes in mils for the symbol names.
        shape = f"r{w / 10:g}" if h == 0 else f"s{w / 10:g}" if w == h else f"rect{w / 10:g}x{h / 10:g}"
        pads.append((x / 10000, y / 10000, shape, hole / 10, "$NONE$" if name == "N/C" else name))

    def symbols(names):
        return "".join(f"${i} {n}\n" for i, n in enumerate(names))

    def features(layer_traces):
        pad_symbols = sorted({p[2] for p in pads})
        trace_symbols = sorted({f"r{t[4]}" for t in layer_traces})
        names = pad_symbols + [n for n in trace_symbols if n not in pad_symbols]
        text = "UNITS=INCH\n" + symbols(names)
        for x, y, shape, _, _ in pads:
            text += f"P {x:g} {y:g} {names.index(shape)} P 0 0\n"
        for x1, y1, x2, y2, width in layer_traces:
            text += (f"L {x1 / 1000:g} {y1 / 1000:g} {x2 / 1000:g} {y2 / 1000:g} "
                     f"{names.index(f'r{width}')} P 0\n")
        return text

    holes = sorted({p[3] for p in pads})
    drill = "UNITS=INCH\n" + symbols(f"r{h:g}" for h in holes)
    for x, y, _, hole, _ in pads:
        drill += f"P {x:g} {y:g} {holes.index(hole)} P 0 0\n"
    tools = "UNITS=INCH\nTHICKNESS=0\nUSER_PARAMS=\n"
    for i, h in enumerate(holes):
        tools += (f"TOOLS {{\n    NUM={i + 1}\n    TYPE=PLATED\n    TYPE2=STANDARD\n"
                  f"    FINISH_SIZE={h:g}\n    DRILL_SIZE={h:g}\n}}\n")
    nets = []
    for p in pads:
        if p[4] not in nets:
            nets.append(p[4])
    netlist = "H optimize n staggered n\n" + "".join(f"${i} {n}\n" for i, n in enumerate(nets))
    for x, y, _, hole, name in pads:
        netlist += f"{nets.index(name)} {hole / 2000:g} {x:g} {y:g} B e e staggered 0 0 0\n"
    matrix = "STEP {\n    COL=1\n    NAME=pcb\n}\n"
    for row, (kind, name) in enumerate((("SIGNAL", "top"), ("SIGNAL", "bottom"), ("DRILL", "drill")),
                                       start=1):
        matrix += (f"\nLAYER {{\n    ROW={row}\n    CONTEXT=BOARD\n    TYPE={kind}\n"
                   f"    NAME={name}\n    POLARITY=POSITIVE\n")
        if kind == "DRILL":
            matrix += "    START_NAME=top\n    END_NAME=bottom\n"
        matrix += "}\n"
    return {
        "matrix/matrix": matrix,
        "steps/pcb/stephdr": "UNITS=INCH\nX_DATUM=0\nY_DATUM=0\n",
        "steps/pcb/layers/top/features": features(traces["top"]),
        "steps/pcb/layers/bottom/features": features(traces["bottom"]),
        "steps/pcb/layers/drill/features": drill,
        "steps/pcb/layers/drill/tools": tools,
        "steps/pcb/netlists/cadnet/netlist": netlist,
    }


def write_job(folder, files):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode())


def main():
    testdata = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "testdata")
    job = os.path.join(ROOT, "tiny_job")
    if os.path.isdir(job):
        shutil.rmtree(job)
    for name, text in FILES.items():
        path = os.path.join(job, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = text.encode()
        if name.endswith(".Z"):
            data = lzw_compress(data)
        with open(path, "wb") as f:
            f.write(data)
    archive = os.path.join(ROOT, "tiny_job.tgz")
    with tarfile.open(archive, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for name in sorted(FILES):
            data = open(os.path.join(job, name), "rb").read()
            info = tarfile.TarInfo("tiny_job/" + name)
            info.size = len(data)
            info.mtime = 0
            tar.addfile(info, io.BytesIO(data))
    rich = os.path.join(ROOT, "rich_job")
    if os.path.isdir(rich):
        shutil.rmtree(rich)
    for name, text in RICH_FILES.items():
        path = os.path.join(rich, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode())
    with open(os.path.join(ROOT, "tiny_job_nets.txt"), "w") as f:
        for x, y, side, name in netlist_points(FILES["steps/pcb/netlists/cadnet/netlist"]):
            f.write(f"{x:g} {y:g} {side} {name}\n")
    write_job(os.path.join(ROOT, "numpres_job"), numpres_files(testdata))


if __name__ == "__main__":
    main()
