#!/usr/bin/env bash
# Installs what is missing, builds Typoria and starts it on the embedded database.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec ./build/typoria/typoria "$@"
