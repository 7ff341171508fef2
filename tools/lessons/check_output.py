"""--check for the generators here: runs a generator into a temporary folder and compares what it
writes with the committed files, so a change of the plan, the dictionary or the keyboard
description that was not followed by a run of the generator is caught."""
import contextlib
import fnmatch
import io
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def check(module, folders, main):
    """`folders`: the module's output folder constants, each with the name patterns of the files the
    generator owns there (a committed file of such a name that a fresh run no longer writes is
    stale). Returns the process exit code: 0 when every file is as the generator writes it."""
    committed = {name: getattr(module, name) for name in folders}
    problems = []
    with tempfile.TemporaryDirectory() as temp:
        try:
            for name, folder in committed.items():
                fresh = os.path.join(temp, os.path.relpath(folder, ROOT))
                os.makedirs(fresh, exist_ok=True)
                setattr(module, name, fresh)
            with contextlib.redirect_stdout(io.StringIO()):
                main()
            for name, folder in committed.items():
                fresh = getattr(module, name)
                written = set(os.listdir(fresh))
                for file in sorted(written):
                    shipped = os.path.join(folder, file)
                    rel = os.path.relpath(shipped, ROOT)
                    if not os.path.exists(shipped):
                        problems.append(f"{rel}: missing (the generator writes it)")
                        continue
                    with open(shipped, "rb") as a, open(os.path.join(fresh, file), "rb") as b:
                        if a.read() != b.read():
                            problems.append(f"{rel}: differs from a fresh run")
                for file in sorted(os.listdir(folder)):
                    if file not in written and any(fnmatch.fnmatch(file, p) for p in folders[name]):
                        problems.append(f"{os.path.relpath(os.path.join(folder, file), ROOT)}: "
                                        "no longer written by the generator")
        finally:
            for name, folder in committed.items():
                setattr(module, name, folder)
    for p in problems:
        print(p)
    script = os.path.relpath(sys.argv[0], ROOT)
    if problems:
        print(f"{script}: {len(problems)} file(s) not as the generator writes them: run {script}")
        return 1
    print(f"{script}: the committed files are as the generator writes them")
    return 0
