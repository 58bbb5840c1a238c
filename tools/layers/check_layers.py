#!/usr/bin/env python3
"""Checks that no folder of src/ includes a folder that stands above it.

The folders stand on each other in the order of LAYERS, bottom first: a file may include its own
folder and any folder listed before it. A folder not listed, or an include that reaches upward,
is reported with the file and line, and the exit status is 1.

The embedding API's headers (include/) keep the same folder names as src/, so both trees are
checked as one: `check_layers.py [SRC_ROOT [INCLUDE_ROOT]]`.
"""
import os
import re
import sys

# Bottom first. modules/ is split by subfolder: the table (modules/game) stands under the global
# layer, whose style registry it serves, and the module manager owns all three.
LAYERS = [
    "framework",
    "runtime",
    "res",
    "platform",
    "common",
    "music",
    "net",
    "cache",
    "modules/game",
    "modules/global",
    "modules/update",
    "modules/ModuleManager",
    "RarovApi",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer a path under src/ belongs to (the longest listed prefix), or None."""
    best = None
    for name in LAYERS:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def sources(roots):
    """(root, path under it) of every header and source under the roots, in a stable order."""
    found = []
    for top in roots:
        for root, _, files in os.walk(top):
            for f in files:
                if f.endswith((".h", ".cpp")):
                    full = os.path.join(root, f)
                    found.append((top, os.path.relpath(full, top).replace(os.sep, "/")))
    return sorted(found)


def check(roots):
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    for top, rel in sources(roots):
        own = layer_of(rel)
        if own is None:
            faults.append(f"{rel}: folder is not in the layer list")
            continue
        with open(os.path.join(top, rel), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if not any(os.path.exists(os.path.join(r, target)) for r in roots):
                    continue  # the engine's headers and the file's own neighbours
                other = layer_of(target)
                if other is None:
                    faults.append(f"{rel}:{number}: includes {target}, whose folder is not in the layer list")
                elif rank[other] > rank[own]:
                    faults.append(f"{rel}:{number}: {own} includes {target} from {other}, which stands above it")
    return faults


def main():
    here = os.path.join(os.path.dirname(__file__), "..", "..")
    src_root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "src")
    include_root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.normpath(src_root)), "include")
    roots = [os.path.normpath(r) for r in (src_root, include_root) if os.path.isdir(r)]
    faults = check(roots)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
