#!/usr/bin/env python3
"""Checks how the folders of src/ include each other.

- Layers: the folders stand on each other in the order of LAYERS, bottom first. A file may
  include its own folder and any folder listed before it; a folder not listed, or an include
  that reaches upward, is a fault.
- Loops: no two folders (directories, however deep) may include each other, directly or round
  a longer loop, even within one layer. Each loop is reported once with its folders and one
  include for each of its edges.
- Modes: the shared game folder (modules/game and its subfolders other than the mode folders
  in MODE_FOLDERS) includes no header of a mode folder; the modes build on it, not it on them.

Faults are reported with file and line, and the exit status is 1.

The embedding API's headers (include/) keep the same folder names as src/, so both trees are
checked as one: `check_layers.py [SRC_ROOT [INCLUDE_ROOT]]`.
"""
import argparse
import os
import posixpath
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

SHARED_GAME = "modules/game"
MODE_FOLDERS = [
    "modules/game/normalgame",
    "modules/game/snggame",
    "modules/game/mttgame",
    "modules/game/omahagame",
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


def mode_of(folder):
    """The mode folder a folder lies in, or None."""
    for mode in MODE_FOLDERS:
        if folder == mode or folder.startswith(mode + "/"):
            return mode
    return None


def in_shared_game(folder):
    return (folder == SHARED_GAME or folder.startswith(SHARED_GAME + "/")) and mode_of(folder) is None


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


def includes(roots):
    """(file, line, target) of every include that names a file under the roots."""
    found = []
    for top, rel in sources(roots):
        with open(os.path.join(top, rel), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if m and any(os.path.exists(os.path.join(r, m.group(1))) for r in roots):
                    found.append((rel, number, m.group(1)))
    return found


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


def check_modes(found):
    faults = []
    for rel, number, target in found:
        mode = mode_of(posixpath.dirname(posixpath.normpath(target)))
        if mode is not None and in_shared_game(posixpath.dirname(rel)):
            faults.append(f"{rel}:{number}: the shared game folder includes {target} from the mode folder {mode}")
    return faults


def loops(edges):
    """The strongly connected components of two or more folders, each sorted, in sorted order."""
    index, low, stack, found = {}, {}, [], []

    def visit(node):  # Tarjan's; the depth is bounded by the number of folders
        index[node] = low[node] = len(index)
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = stack[stack.index(node):]
            del stack[stack.index(node):]
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(found)


def check_loops(found):
    edges, example = {}, {}
    for rel, number, target in found:
        a = posixpath.dirname(rel)
        b = posixpath.dirname(posixpath.normpath(target))
        if a != b and not b.startswith(".."):
            edges.setdefault(a, set()).add(b)
            example.setdefault((a, b), f"{rel}:{number} includes {target}")
    faults = []
    for component in loops(edges):
        members = set(component)
        lines = [f"include loop between folders: {', '.join(component)}"]
        for a in component:
            for b in sorted(edges[a] & members):
                lines.append(f"  {example[(a, b)]}")
        faults.append("\n".join(lines))
    return faults


def main():
    parser = argparse.ArgumentParser(description="Checks how the folders of src/ include each other.")
    parser.add_argument("src_root", nargs="?")
    parser.add_argument("include_root", nargs="?")
    args = parser.parse_args()
    here = os.path.join(os.path.dirname(__file__), "..", "..")
    src_root = args.src_root or os.path.join(here, "src")
    include_root = args.include_root or os.path.join(os.path.dirname(os.path.normpath(src_root)), "include")
    roots = [os.path.normpath(r) for r in (src_root, include_root) if os.path.isdir(r)]
    found = includes(roots)
    faults = check(roots) + check_modes(found) + check_loops(found)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
