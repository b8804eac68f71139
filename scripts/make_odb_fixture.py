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


def main():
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


if __name__ == "__main__":
    main()
