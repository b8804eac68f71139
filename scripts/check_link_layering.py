#!/usr/bin/env python3
"""Lists the calls that go up the layers of the core: symbols that a subsystem's library takes
from a library above it.

The build makes one static library per core folder, `libquillon_<folder>.a`, linked in the order
of the layers (scripts/check_layering.py's LAYERS, the table of docs/ARCHITECTURE.md). The linker
resolves the symbols of static archives in any order, so a function declared low and defined high
links; this script finds it. For each library, every symbol its objects leave undefined (`nm`)
must be defined in the same library, in a library below it, or outside the core's libraries
(the standard library, Qt, the packages): a symbol that only a library above it defines is a call
that goes up. It is printed with the object that uses it and the library and object that define
it.

Calls that go up today are listed in scripts/link_layering_allowlist.txt, one
"library -> symbol" a line (the library's folder, the symbol as `nm -C` prints it). The script
exits with 1 on a call that goes up and is not in the list, or a listed one that is gone (take it
out: the list only shrinks), and with 2 when a library is missing from the build folder. Seams
that reach up by function pointers (a table filled at start-up) take no symbol and are not seen.

    python3 scripts/check_link_layering.py --build build          # check
    python3 scripts/check_link_layering.py --build build --write  # rewrite the list
"""

import argparse
import collections
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

ALLOWLIST = "scripts/link_layering_allowlist.txt"
# nm -P types that define a symbol other objects can use (weak and unique ones too).
DEFINING = set("ABCDGRSTVWiu")


def fail(message):
    print("check_link_layering: " + message, file=sys.stderr)
    sys.exit(2)


def core_layers():
    """The core's folders, lowest first: the layers up to the separate viewer, one folder each."""
    folders = []
    for name, members in check_layering.LAYERS:
        if name == "viewer3d":
            break
        folders += members
    return folders


def archive_symbols(path):
    """{object: (defined, undefined)} of an archive, mangled names."""
    out = subprocess.run(["nm", "-P", "-g", "-A", path], check=True, capture_output=True,
                         text=True).stdout
    objects = collections.defaultdict(lambda: (set(), set()))
    for line in out.splitlines():
        # "lib.a[member.o]: symbol T 0000 0010" (undefined ones have no value).
        head, sep, rest = line.partition(": ")
        if not sep:
            continue
        fields = rest.split()
        if len(fields) < 2:
            continue
        member = head[head.find("[") + 1:-1] if head.endswith("]") else head
        symbol, kind = fields[0], fields[1]
        if kind == "U":
            objects[member][1].add(symbol)
        elif kind in DEFINING:
            objects[member][0].add(symbol)
    return objects


def demangle(symbols):
    symbols = list(symbols)
    if not symbols:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(symbols) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(symbols, out))


def upward_calls(build):
    """{(library, demangled symbol): (using objects, defining library, defining object)}."""
    layers = core_layers()
    paths = [os.path.join(build, "libquillon_%s.a" % folder) for folder in layers]
    for path in paths:
        if not os.path.exists(path):
            fail("%s is missing: build the core first" % path)
    with ThreadPoolExecutor(4) as pool:
        libraries = dict(zip(layers, pool.map(archive_symbols, paths)))
    defined_by = collections.defaultdict(dict)  # symbol -> {layer index: object}
    for i, folder in enumerate(layers):
        for member, (defined, _) in libraries[folder].items():
            for symbol in defined:
                defined_by[symbol].setdefault(i, member)
    found = {}
    for i, folder in enumerate(layers):
        for member, (_, undefined) in sorted(libraries[folder].items()):
            for symbol in undefined:
                where = defined_by.get(symbol)
                if not where or min(where) <= i:
                    continue  # outside the core, or in this library or one below
                j = min(where)
                entry = found.setdefault((folder, symbol), ([], layers[j], where[j]))
                entry[0].append(member)
    names = demangle(symbol for _, symbol in found)
    return {(folder, names[symbol]): value for (folder, symbol), value in found.items()}


def read_allowlist(path):
    listed = set()
    if not os.path.exists(path):
        return listed
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            folder, sep, symbol = line.partition(" -> ")
            if not sep or not folder.strip() or not symbol.strip():
                fail("%s:%d: expected \"library -> symbol\"" % (path, number))
            listed.add((folder.strip(), symbol.strip()))
    return listed


def write_allowlist(path, found):
    by_pair = collections.defaultdict(list)
    for (folder, symbol), (_, above, _) in found.items():
        by_pair[(folder, above)].append(symbol)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("# Symbols that a core library takes from a library above it today\n"
                "# (scripts/check_link_layering.py), one \"library -> symbol\" a line. Take a line\n"
                "# out when its call is gone; never add one for new code.\n")
        for pair in sorted(by_pair):
            f.write("\n# %s -> %s (%d)\n" % (pair[0], pair[1], len(by_pair[pair])))
            for symbol in sorted(by_pair[pair]):
                f.write("%s -> %s\n" % (pair[0], symbol))
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build"),
                        help="the build folder (default: <checkout>/build)")
    parser.add_argument("--allowlist", default=os.path.join(root, ALLOWLIST))
    parser.add_argument("--write", action="store_true", help="rewrite the list from the build")
    args = parser.parse_args()

    found = upward_calls(os.path.abspath(args.build))
    if args.write:
        write_allowlist(args.allowlist, found)
        print("check_link_layering: wrote %d upward calls to %s" % (len(found), args.allowlist))
        return 0
    listed = read_allowlist(args.allowlist)
    new = sorted(key for key in found if key not in listed)
    gone = sorted(listed - set(found))

    pairs = collections.Counter((folder, above) for (folder, _), (_, above, _) in found.items())
    print("Symbols taken from a library above: %d in all" % len(found))
    for (folder, above), n in sorted(pairs.items(), key=lambda item: (-item[1], item[0])):
        print("  %5d  %s -> %s" % (n, folder, above))
    for key in new:
        users, above, definer = found[key]
        print("check_link_layering: quillon_%s takes %s from quillon_%s (used by %s, defined "
              "in %s)" % (key[0], key[1], above, ", ".join(sorted(users)[:3]), definer),
              file=sys.stderr)
    for folder, symbol in gone:
        print("check_link_layering: %s -> %s is listed in %s but no longer taken from above: "
              "take the line out" % (folder, symbol, os.path.relpath(args.allowlist, root)),
              file=sys.stderr)
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())
