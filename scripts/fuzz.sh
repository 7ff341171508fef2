#!/usr/bin/env bash
# Runs a libFuzzer target in its own clang build (build-fuzz/): scripts/fuzz.sh zlb SECONDS
# (targets: zlb jpeg keys chars levels messages exercise settings scenario xml wave bomber_levels town
#  bomber_config imagelist gallery_titles keyboards translation words topten certificate html)
# New inputs go to build-fuzz/corpus/<target>; fuzz/corpus/<target> holds the kept seeds and
# regression cases (copy a crash input there once its bug is fixed). Crashes land in
# build-fuzz/artifacts/.
set -euo pipefail

target=${1:-zlb}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTYPORIA_FUZZ=ON -DTYPORIA_TESTS=OFF -DTYPORIA_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target "${target}_fuzz"

mkdir -p "$build/corpus/$target" "$build/artifacts"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
exec "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus/$target" "$root/fuzz/corpus/$target"
