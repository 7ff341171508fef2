#!/usr/bin/env bash
# Fails on every #include in src/ and quillet/ that breaks the house's dependency tiers, naming the
# file, the line and the rule. Tiers, from the top (a unit may include its own subsystem, anything
# in a lower tier, and of its own tier only a window-free core):
#   app
#   pages: lesson, exercises, course, stats, games
#   ui
#   store, resources, platform
#   common
#   quillet -> common/CommentBuildRec.h only
# A unit is a header and the source of the same name beside it. It is a window-free core when
# neither it nor anything it includes from src/ (followed through) includes a header of Qt
# Widgets, Qt Charts, Qt Print Support or Qt Sql, SQLite's or libpq's header, or anything in ui/ or
# app/: an interface of the store that needs only Qt Core is fine, the data module is not. The Qt
# modules' header names are read from the installed Qt.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_headers=${QT_HEADERS:-$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS)}

exec python3 - "$qt_headers" <<'EOF'
import os
import re
import sys

QT = sys.argv[1]
TIER = {"common": 0, "store": 1, "resources": 1, "platform": 1, "ui": 2,
        "lesson": 3, "exercises": 3, "course": 3, "stats": 3, "games": 3, "app": 4}
PAGES = 3
# What a window-free core may not reach: the windowed and storage Qt modules, the databases' own
# libraries, and these subsystems.
WINDOWED_MODULES = ["QtWidgets", "QtCharts", "QtPrintSupport", "QtSql"]
DATABASE_HEADERS = {"sqlite3.h", "libpq-fe.h"}
WINDOWED_SUBSYSTEMS = {"ui", "app"}
QUILLET_MAY = {"src/common/CommentBuildRec.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

windowed_headers = set()
for module in WINDOWED_MODULES:
    folder = os.path.join(QT, module)
    if not os.path.isdir(folder):
        sys.exit(f"check-tiers: no {folder} (set QT_HEADERS to Qt's include folder)")
    for name in os.listdir(folder):
        windowed_headers.add(name)
        windowed_headers.add(f"{module}/{name}")
    windowed_headers.add(module)
windowed_headers |= DATABASE_HEADERS

files = []
for top in ("src", "quillet"):
    for folder, _, names in os.walk(top):
        files += [os.path.join(folder, n) for n in names if n.endswith((".h", ".cpp"))]
files.sort()
known = set(files)


def subsystem(path):
    parts = path.split("/")
    return parts[1] if parts[0] == "src" and len(parts) > 2 else parts[0]


def resolve(includer, name):
    """The src/ or quillet/ file a quoted include names, or None (a generated file, a system one)."""
    for candidate in (os.path.join(os.path.dirname(includer), name), os.path.join("src", name)):
        candidate = os.path.normpath(candidate)
        if candidate in known:
            return candidate
    return None


includes = {}  # file -> [(line number, text, resolved file or None, system header name or None)]
for f in files:
    found = []
    with open(f, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            if m.group(1) == "<":
                found.append((number, m.group(2), None, m.group(2)))
            else:
                found.append((number, m.group(2), resolve(f, m.group(2)), None))
    includes[f] = found


def unit_files(path):
    stem = os.path.splitext(path)[0]
    return [p for p in (stem + ".h", stem + ".cpp") if p in known]


# Why a unit is not a window-free core ("" when it is one), followed through its includes.
why_windowed = {}


def windowed(path, stack=()):
    stem = os.path.splitext(path)[0]
    if stem in why_windowed:
        return why_windowed[stem]
    if stem in stack:
        return ""  # a cycle: decided where it started
    why = ""
    for f in unit_files(path):
        if subsystem(f) in WINDOWED_SUBSYSTEMS:
            why = f"{f} is in {subsystem(f)}/"
            break
        for number, text, target, system in includes[f]:
            if system is not None:
                if system in windowed_headers:
                    why = f"{f}:{number} includes <{system}>"
                    break
            elif target is not None:
                inner = windowed(target, stack + (stem,))
                if inner:
                    why = f"{f}:{number} includes {text} ({inner})"
                    break
        if why:
            break
    why_windowed[stem] = why
    return why


problems = []
for f in files:
    own = subsystem(f)
    for number, text, target, system in includes[f]:
        if target is None:
            continue
        where = f"{f}:{number}: #include \"{text}\""
        other = subsystem(target)
        if own == "quillet":
            if other != "quillet" and target not in QUILLET_MAY:
                problems.append(f"{where}: quillet includes only common/CommentBuildRec.h")
            continue
        if other == "quillet":
            problems.append(f"{where}: nothing includes the comment library's own files")
            continue
        if own == other:
            continue
        if TIER[other] > TIER[own]:
            problems.append(f"{where}: {own} (tier {TIER[own]}) includes the higher {other} (tier {TIER[other]})")
        elif TIER[other] == TIER[own]:
            why = windowed(target)
            if why:
                kind = "a page" if TIER[own] == PAGES else "a unit"
                problems.append(f"{where}: sideways from {own} to {kind} of {other} that is no window-free core: {why}")

for p in problems:
    print(p)
if problems:
    print(f"check-tiers: {len(problems)} include(s) against the tiers")
    sys.exit(1)
print(f"check-tiers: {len(files)} files keep to the tiers")
EOF
