#!/usr/bin/env bash
# Fails when a committed generated file is not what its generator writes today, naming the file:
# the standard exercises and their pages, the finger drills, the course scenarios, the dictionary.
# Each generator's --check writes into a temporary folder and compares; nothing here is written.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
for generator in tools/lessons/make_lessons.py tools/lessons/make_drills.py tools/lessons/make_course.py \
  tools/dictionary/build_words.py; do
  python3 "$generator" --check || failed=1
done
exit $failed
