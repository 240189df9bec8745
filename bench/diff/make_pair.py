#!/usr/bin/env python3
"""Writes the two files of the line-difference benchmark.

usage: make_pair.py FILE1 FILE2 [LINES] [KIND]
KIND "code" (the default): FILE1 has LINES lines of code-like text (about a tenth are common
lines such as "}" or blank lines). FILE2 is FILE1 with 1% of its lines edited at scattered places
(a third replaced, a third deleted, a third new lines inserted) and one block of 5,000 lines moved
from the first fifth to the last fifth.
KIND "unique": FILE1 has LINES lines that are nearly all unique (log- or data-like text). FILE2 is
FILE1 with 1% of its lines replaced by new text at scattered places and one block of 5,000 lines
moved from the first fifth to the last fifth.
The same arguments give the same files.
"""
import random
import sys


def main():
    path1, path2 = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 500000
    kind = sys.argv[4] if len(sys.argv) > 4 else "code"
    if kind not in ("code", "unique"):
        sys.exit("make_pair.py: KIND is code or unique")
    rng = random.Random(2026)
    words = ("my sub return print foreach value $self if else while the and array hash scalar "
             "local our use package query string index substr join split push shift $row $i "
             "$count @list %map ->new ->get ->set == != <= >= && || 1; 0; undef").split()
    common = ["", "}", "    }", "        }", "    return;", "1;", "    my $self = shift;", "# ----"]

    def new_line():
        if rng.random() < 0.1:
            return rng.choice(common)
        indent = " " * (4 * rng.randrange(0, 4))
        return indent + " ".join(rng.choice(words) for _ in range(rng.randrange(3, 12))) + ";"

    serial = [0]

    def unique_line():
        serial[0] += 1
        return "%08x %s %d" % (rng.getrandbits(32), " ".join(rng.choice(words) for _ in range(rng.randrange(2, 8))),
                               serial[0])

    make_line = unique_line if kind == "unique" else new_line
    lines1 = [make_line() for _ in range(count)]
    lines2 = list(lines1)
    block = 5000
    start = count // 5
    moved = lines2[start:start + block]
    del lines2[start:start + block]
    target = count * 4 // 5
    lines2[target:target] = moved

    edits = count // 100
    if kind == "unique":
        for at in rng.sample(range(len(lines2)), edits):
            lines2[at] = make_line()
        edits = 0
    for _ in range(edits):
        at = rng.randrange(0, len(lines2))
        edit = rng.randrange(3)
        if edit == 0:
            lines2[at] = new_line()
        elif edit == 1:
            del lines2[at]
        else:
            lines2.insert(at, new_line())

    for path, lines in ((path1, lines1), (path2, lines2)):
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.write("\n".join(lines))
            out.write("\n")


if __name__ == "__main__":
    main()
