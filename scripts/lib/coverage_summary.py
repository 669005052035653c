# SPDX-License-Identifier: MIT
"""Merges gcov JSON records (one document per line on standard input) and prints
line and branch coverage of the files under the directory given, in total and
per file. A line counts as covered when any object executed it; a branch when
any object took it. Branches that only exception unwinding takes are left out.
With a second argument naming a file, every source line with a branch no test
took is written there, with its text (docs/coverage.md says why each kind is
left)."""
import json
import os
import sys

root = os.path.realpath(sys.argv[1]) + os.sep
lines = {}     # (file, line) -> executed
branches = {}  # (file, line, index) -> taken

for text in sys.stdin:
    text = text.strip()
    if not text:
        continue
    doc = json.loads(text)
    cwd = doc.get("current_working_directory", "")
    for f in doc["files"]:
        path = os.path.realpath(os.path.join(cwd, f["file"]))
        if not path.startswith(root):
            continue
        name = path[len(root):]
        for line in f["lines"]:
            key = (name, line["line_number"])
            lines[key] = lines.get(key, False) or line["count"] > 0
            kept = [b for b in line["branches"] if not b.get("throw", False)]
            for k, b in enumerate(kept):
                bkey = key + (k,)
                branches[bkey] = branches.get(bkey, False) or b["count"] > 0

def ratio(done, total):
    return f"{done}/{total} ({100.0 * done / total:.1f}%)" if total else "0/0"

files = sorted({k[0] for k in lines})
print(f"{'file':40} {'lines':>22} {'branches':>22}")
for name in files:
    l = [v for k, v in lines.items() if k[0] == name]
    b = [v for k, v in branches.items() if k[0] == name]
    print(f"{name:40} {ratio(sum(l), len(l)):>22} {ratio(sum(b), len(b)):>22}")
print(f"{'TOTAL':40} {ratio(sum(lines.values()), len(lines)):>22} "
      f"{ratio(sum(branches.values()), len(branches)):>22}")

if len(sys.argv) > 2:
    with open(sys.argv[2], "w") as out:
        for name in files:
            missed = {}
            for k, v in branches.items():
                if k[0] == name:
                    taken, total = missed.get(k[1], (0, 0))
                    missed[k[1]] = (taken + v, total + 1)
            try:
                with open(os.path.join(root, name)) as f:
                    text = f.read().split("\n")
            except OSError:
                text = []
            for line in sorted(missed):
                taken, total = missed[line]
                if taken < total:
                    source = text[line - 1].strip() if line - 1 < len(text) else ""
                    out.write(f"{name}:{line}: {total - taken} of {total} not taken: {source}\n")
