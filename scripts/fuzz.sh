#!/usr/bin/env bash
# Runs a libFuzzer target in its own clang build (build-fuzz/): scripts/fuzz.sh zlb SECONDS
# (targets: zlb jpeg bitmap keys chars levels messages exercise settings scenario xml wave bomber_levels town
#  bomber_config imagelist gallery_titles keyboards translation words topten certificate html)
# jpeg first builds an instrumented libjpeg-turbo from Debian's source package in build-fuzz/
# (needs the network once, and dpkg-dev for dpkg-source).
# New inputs go to build-fuzz/corpus/<target>; fuzz/corpus/<target> holds the kept seeds and
# regression cases (copy a crash input there once its bug is fixed). Crashes land in
# build-fuzz/artifacts/.
set -euo pipefail

target=${1:-zlb}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# jpeg: the decoder is fuzzed inside libjpeg too, against libjpeg-turbo of the installed version
# built from Debian's source package with the same instrumentation, in build-fuzz/ only. The
# source comes through a private apt configuration (deb-src lines of our own, lists and cache in
# build-fuzz/), so the system's sources and caches stay as they are.
jpeg=()
if [ "$target" = jpeg ]; then
  jsrc=$build/libjpeg-turbo
  jlib=$jsrc/instrumented
  if [ ! -f "$jlib/lib/libjpeg.a" ]; then
    mkdir -p "$jsrc/apt/lists/partial" "$jsrc/apt/cache/archives/partial"
    printf '%s\n' "deb-src http://deb.debian.org/debian bookworm main" \
      "deb-src http://deb.debian.org/debian-security bookworm-security main" >"$jsrc/apt/sources.list"
    apt=(apt-get -q -o Dir::Etc::SourceList="$jsrc/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
      -o Dir::State::Lists="$jsrc/apt/lists" -o Dir::Cache="$jsrc/apt/cache")
    "${apt[@]}" update >/dev/null
    version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)
    rm -rf "$jsrc/src"
    mkdir -p "$jsrc/src"
    (cd "$jsrc/src" && "${apt[@]}" source "libjpeg-turbo=$version" >/dev/null)
    tree=$(find "$jsrc/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
    # No SIMD: the assembly is not instrumented and would hide the decoder's inner loops again.
    CC=clang cmake -S "$tree" -B "$jsrc/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
      -DCMAKE_C_FLAGS="$sanitize" >/dev/null
    cmake --build "$jsrc/build" --target jpeg-static
    mkdir -p "$jlib/include" "$jlib/lib"
    cp "$tree/jpeglib.h" "$tree/jerror.h" "$tree/jmorecfg.h" "$jsrc/build/jconfig.h" "$jlib/include/"
    cp "$jsrc/build/libjpeg.a" "$jlib/lib/"
  fi
  jpeg=(-DTYPORIA_FUZZ_JPEG="$jlib")
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTYPORIA_FUZZ=ON -DTYPORIA_TESTS=OFF -DTYPORIA_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" "${jpeg[@]}" >/dev/null
cmake --build "$build" --target "${target}_fuzz"

mkdir -p "$build/corpus/$target" "$build/artifacts"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
exec "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus/$target" "$root/fuzz/corpus/$target"
