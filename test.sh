#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
#   ./test.sh             build/ (the program folder and every test)
#   ./test.sh --sanitize  build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# The store's tests also run against a PostgreSQL server: a throw-away cluster that
# scripts/pg-cluster.sh starts for the run and deletes after it. TYPORIA_NO_PG=1 leaves those cases
# out (for a developer without the server); otherwise a cluster that cannot start fails them.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTYPORIA_SANITIZE=ON -DTYPORIA_BENCH=OFF
  # Set before the build too: the build runs its own instrumented tools (the asset generator), and
  # LeakSanitizer's exit-time scan can crash its own tracer ("Tracer caught signal 11 ... does not
  # work under ptrace"), failing the build at random. Leaks are not what this run checks.
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # Only what the tests need: the test executables and the program folder they read.
  cmake --build "$dir" -j"$jobs" --target typoria_tests
else
  dir=build
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$dir" -j"$jobs"
fi

cluster="$PWD/scripts/pg-cluster.sh"
cd "$dir"
"$cluster" run ctest --output-on-failure -LE bench -j"$jobs"
