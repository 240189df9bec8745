#!/usr/bin/env python3
"""Prints the include cycles between source folders and exits 1 when there is one.

Every folder under source/ that holds code is a node (source/core/settings,
source/Framework/Shell, source/platform, source/cli, ...). An arrow A -> B means a file in A
includes a file in B with #include "...". Quoted includes are resolved the way the build
resolves them: beside the including file first, then in the include roots below.

  scripts/folder-cycles.py            cycles only; exit 0 when there are none
  scripts/folder-cycles.py --graph    also print every arrow with one example include
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "source")
# The include roots the build gives, in search order.
INCLUDE_ROOTS = [os.path.join(SOURCE, d) for d in ("core", "platform", "Components", "", "Framework")]
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def resolve(including_dir, name):
    for base in [including_dir] + INCLUDE_ROOTS:
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return path
    return None


def folder_of(path):
    return os.path.relpath(os.path.dirname(path), ROOT)


def build_graph():
    arrows = defaultdict(dict)  # from folder -> {to folder: example}
    nodes = set()
    for dirpath, _dirs, files in os.walk(SOURCE):
        for f in files:
            if not f.endswith((".h", ".cpp", ".hpp", ".cc")):
                continue
            path = os.path.join(dirpath, f)
            src = folder_of(path)
            nodes.add(src)
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for name in INCLUDE_RE.findall(text):
                target = resolve(dirpath, name)
                if target is None or not target.startswith(SOURCE + os.sep):
                    continue
                dst = folder_of(target)
                if dst != src and dst not in arrows[src]:
                    arrows[src][dst] = "%s includes %s" % (os.path.relpath(path, ROOT), name)
    return nodes, arrows


def strongly_connected(nodes, arrows):
    """Tarjan's algorithm; returns the components with more than one folder."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(arrows.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                result.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return result


def main():
    nodes, arrows = build_graph()
    if "--graph" in sys.argv:
        for src in sorted(arrows):
            for dst in sorted(arrows[src]):
                print("%s -> %s   (%s)" % (src, dst, arrows[src][dst]))
        print()
    cycles = strongly_connected(nodes, arrows)
    if not cycles:
        print("folder-cycles: no include cycle between %d source folders" % len(nodes))
        return 0
    for comp in cycles:
        members = set(comp)
        print("cycle of %d folders: %s" % (len(comp), ", ".join(comp)))
        for src in comp:
            for dst in sorted(arrows[src]):
                if dst in members:
                    print("    %s -> %s   (%s)" % (src, dst, arrows[src][dst]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
