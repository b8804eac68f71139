#!/usr/bin/env python3
"""Renders every Gerber file of the test data at 600 dpi with `quillon /makebmp` and lists a hash
of each picture, so that two builds can be compared picture for picture:

    gerber_picture_hashes.py QUILLON OUTPUT_LIST [TESTDATA]

OUTPUT_LIST receives one line per file: "index exit-status sha256 path" ("none" when no picture
was written). A file counts as Gerber when its first 200 KB hold "%FS" or "%ADD". Scratch files
go to a private temporary folder that is removed at the end."""

import hashlib
import os
import subprocess
import sys
import tempfile


def gerber_files(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    head = f.read(200000)
            except OSError:
                continue
            if b"%FS" in head or b"%ADD" in head:
                found.append(path)
    return sorted(found)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    quillon, listing = argv[1], argv[2]
    root = argv[3] if len(argv) > 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "testdata")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    lines = []
    with tempfile.TemporaryDirectory() as scratch:
        for i, path in enumerate(gerber_files(root)):
            params = os.path.join(scratch, "run.prm")
            picture = os.path.join(scratch, "run.bmp")
            with open(params, "w") as f:
                f.write(f"Gerber={path}\noutput={picture}\ndpi=600\n")
            run = subprocess.run([quillon, "/makebmp", params], env=env, capture_output=True,
                                 timeout=300)
            digest = "none"
            if os.path.exists(picture):
                with open(picture, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
                os.remove(picture)
            lines.append(f"{i} {run.returncode} {digest} {path}\n")
    with open(listing, "w") as out:
        out.writelines(lines)


if __name__ == "__main__":
    main(sys.argv)
