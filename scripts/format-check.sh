#!/usr/bin/env bash
# Fails on any C++ source that clang-format (the root .clang-format) would change, and names it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: every C++ source is as clang-format writes it"
