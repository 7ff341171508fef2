#!/usr/bin/env bash
# Fails on a tracked file with a NUL byte or over 512 KB outside fuzz/corpus/ and docs/, naming it:
# nothing generated or measured (a profiler dump, build output, a recording) is committed by
# accident. The program's binary data is drawn at build time (tools/assetgen), never committed.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z | exec python3 -c '
import os
import sys

LIMIT = 512 * 1024
bad = []
for name in sys.stdin.buffer.read().decode("utf-8", "surrogateescape").split("\0"):
    if not name or name.startswith(("fuzz/corpus/", "docs/")) or not os.path.isfile(name):
        continue
    size = os.path.getsize(name)
    if size > LIMIT:
        bad.append(f"{name}: {size} bytes, over {LIMIT}")
        continue
    with open(name, "rb") as f:
        if b"\0" in f.read():
            bad.append(f"{name}: holds NUL bytes (a binary file)")
for b in bad:
    print(b)
if bad:
    sys.exit(f"check-tracked: {len(bad)} tracked file(s) that look generated or binary")
print("check-tracked: no binary or oversized tracked file")
'
