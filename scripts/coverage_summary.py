"""Merges gcov JSON records (one document per line on standard input) and prints
line and branch coverage of the files under the directory given, in total and
per file. A line counts as covered when any object executed it; a branch when
any object took it. Branches that only exception unwinding takes are left out."""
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
