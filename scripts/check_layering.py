#!/usr/bin/env python3
"""Lists the #include lines that go up the layers of the source tree.

The layers, lowest first, are the table LAYERS below; docs/ARCHITECTURE.md shows the same table
(its "Layers" section) and this script fails when the two disagree. A file may include headers of
its own layer and of the layers below it. Every `ui/` folder of a subsystem and `app/` form the
window layer, above every core layer; the build's tools, tests, benchmarks and fuzz targets sit
on top and may include anything.

Today's upward includes are listed in scripts/layering_allowlist.txt, one
"from_file -> included_header" a line (paths below the checkout). The script exits with 1 when it
finds an upward include that is not in the list, or when a listed one is gone (take it out of the
list: the list only shrinks as the code is mended), and with 2 on a wrong table or a source
folder that no layer names. It prints the upward includes counted per pair of folders.

    python3 scripts/check_layering.py                # check
    python3 scripts/check_layering.py --list         # also every upward include, one a line
    python3 scripts/check_layering.py --write        # rewrite the list from the tree as it is
"""

import argparse
import collections
import os
import re
import sys

# Lowest first. A layer may include itself and what is below it.
LAYERS = [
    ("platform", ["platform"]),
    ("foundation", ["foundation"]),
    ("geometry", ["geometry"]),
    ("camcommon", ["camcommon"]),
    ("database", ["database"]),
    ("polysets", ["polysets"]),
    ("polyops", ["polyops"]),
    ("view", ["view"]),
    ("layers_dcodes", ["layers_dcodes"]),
    ("components", ["components"]),
    ("gerber_nc_import", ["gerber_nc_import"]),
    ("editing", ["editing"]),
    ("export", ["export"]),
    ("fabrication", ["fabrication"]),
    ("importers", ["importers"]),
    ("analyses", ["analyses"]),
    ("stencil", ["stencil"]),
    ("automation", ["automation"]),
    ("viewer3d", ["viewer3d"]),
    # Qt: app/ and every <subsystem>/ui/ folder.
    ("window", ["app", "*/ui"]),
    # Build-time generators, tests, benchmarks and fuzz targets.
    ("tools", ["manual", "fonts", "samples", "tests", "bench", "fuzz"]),
]

# Top-level folders that hold no C++ of the program.
NOT_SOURCE = {"docs", "cmake", "scripts", "examples", ".ci", ".git"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
ALLOWLIST = "scripts/layering_allowlist.txt"


def fail(message):
    """A wrong table, list or tree: status 2."""
    print("check_layering: " + message, file=sys.stderr)
    sys.exit(2)


def folder_of(path):
    """The folder a path below the checkout counts for: `view/ui` for view/ui/x.h."""
    parts = path.split("/")
    if len(parts) > 2 and parts[1] == "ui":
        return parts[0] + "/ui"
    return parts[0]


def layer_index():
    index = {}
    for i, (_, folders) in enumerate(LAYERS):
        for folder in folders:
            index[folder] = i
    return index


def layer_of(folder, index):
    if folder in index:
        return index[folder]
    if folder.endswith("/ui"):
        return index["*/ui"]
    return None


def is_build_folder(root, name):
    return name.startswith("build") or os.path.exists(os.path.join(root, name, "CMakeCache.txt"))


def source_files(root, index):
    """Every C++ file below the checkout's top-level folders; fails on a folder with C++ files
    that no layer names."""
    sources, unknown = [], []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if not os.path.isdir(path) or name in NOT_SOURCE or name.startswith("."):
            continue
        if is_build_folder(root, name):
            continue
        found = []
        for dirpath, _, names in os.walk(path):
            rel_dir = os.path.relpath(dirpath, root)
            found += [os.path.join(rel_dir, n) for n in names if n.endswith(SOURCE_SUFFIXES)]
        if found and name not in index:
            unknown.append(name)
        sources += found
    if unknown:
        fail("source folder(s) in no layer of the table: %s "
                 "(add them to LAYERS in scripts/check_layering.py and to the table in "
                 "docs/ARCHITECTURE.md)" % ", ".join(unknown))
    return sources


def resolve(files, including_dir, header, index):
    """The included header's path below the checkout, or None for one outside it (system, Qt,
    generated files of no source folder)."""
    if header in files:
        return header
    local = os.path.normpath(os.path.join(including_dir, header))
    if local in files:
        return local
    # Generated headers (build/generated/<folder>/...) count for their folder.
    if "/" in header and header.split("/")[0] in index:
        return os.path.normpath(header)
    return None


def upward_includes(root):
    index = layer_index()
    sources = source_files(root, index)
    files = set(sources)
    top_layer = len(LAYERS) - 1
    found = set()
    for rel in sources:
        own = layer_of(folder_of(rel), index)
        if own == top_layer:
            continue  # the top layer may include anything
        rel_dir = os.path.dirname(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = resolve(files, rel_dir, m.group(1), index)
                if header is None:
                    continue
                theirs = layer_of(folder_of(header), index)
                if theirs is not None and theirs > own:
                    found.add((rel, header))
    return found


def read_allowlist(path):
    listed = set()
    if not os.path.exists(path):
        return listed
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split("->")]
            if len(parts) != 2 or not all(parts):
                fail("%s:%d: expected \"from_file -> included_header\"" %
                         (path, number))
            listed.add((parts[0], parts[1]))
    return listed


def pair_counts(includes):
    counts = collections.Counter()
    for source, header in includes:
        counts[(folder_of(source), folder_of(header))] += 1
    return counts


def write_allowlist(path, includes):
    counts = pair_counts(includes)
    by_pair = collections.defaultdict(list)
    for source, header in includes:
        by_pair[(folder_of(source), folder_of(header))].append((source, header))
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("# Includes that go up the layers today (scripts/check_layering.py, the layers in\n"
                "# docs/ARCHITECTURE.md), one \"from_file -> included_header\" a line. Take a line\n"
                "# out when its include is gone; never add one for new code.\n")
        for pair in sorted(by_pair):
            f.write("\n# %s -> %s (%d)\n" % (pair[0], pair[1], counts[pair]))
            for source, header in sorted(by_pair[pair]):
                f.write("%s -> %s\n" % (source, header))
    os.replace(tmp, path)


def documented_layers(root):
    """The folders of each row of the table in docs/ARCHITECTURE.md's "Layers" section."""
    path = os.path.join(root, "docs", "ARCHITECTURE.md")
    rows, in_section = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_section = line.strip() == "## Layers"
                continue
            if not in_section or not line.startswith("|"):
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 2 or not cells[0].isdigit():
                continue
            rows.append(re.findall(r"`([^`]+)/`", cells[1]))
    return rows


def check_documented_table(root):
    rows = documented_layers(root)
    wanted = [folders for _, folders in LAYERS]
    if rows != wanted:
        fail("the layer table of docs/ARCHITECTURE.md differs from LAYERS in "
                 "scripts/check_layering.py:\n  document: %s\n  script:   %s" % (rows, wanted))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the checkout (default: this script's)")
    parser.add_argument("--allowlist", help="default: <root>/" + ALLOWLIST)
    parser.add_argument("--list", action="store_true", help="print every upward include")
    parser.add_argument("--write", action="store_true", help="rewrite the list from the tree")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    allowlist = args.allowlist or os.path.join(root, ALLOWLIST)

    check_documented_table(root)
    found = upward_includes(root)
    if args.write:
        write_allowlist(allowlist, found)
        print("check_layering: wrote %d upward includes to %s" % (len(found), allowlist))
        return 0
    listed = read_allowlist(allowlist)
    new = sorted(found - listed)
    gone = sorted(listed - found)

    counts = pair_counts(found)
    print("Upward includes (file -> header pairs) by folder pair: %d in all" % len(found))
    for (source, header), n in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
        print("  %5d  %s -> %s" % (n, source, header))
    if args.list:
        for source, header in sorted(found):
            print("%s -> %s" % (source, header))
    for source, header in new:
        print("error: %s includes %s, a header of a higher layer (docs/ARCHITECTURE.md, Layers)"
              % (source, header))
    for source, header in gone:
        print("error: %s: \"%s -> %s\" is no longer in the tree: take the line out" %
              (os.path.relpath(allowlist, root), source, header))
    if new or gone:
        return 1
    print("check_layering: no upward include beyond the %d listed" % len(listed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
