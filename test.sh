#!/usr/bin/env bash
# Installs what is missing, checks the layers of src/ (STYLE.md), builds and runs every test.
# With CI set, the tests run once more under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Debian package is built, installed, run and purged, and the fuzz targets run for a minute each.
set -euo pipefail
cd "$(dirname "$0")"
roles=(build run test)
if [ -n "${CI:-}" ]; then roles+=(ci); fi
scripts/install-deps "${roles[@]}"
jobs=$(nproc)

# The layers of src/: no include points up or sideways, none goes round in a cycle.
scripts/check-layout

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ -n "${CI:-}" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBILINE_SANITIZE=ON
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

  # The Debian package, installed, run and purged (this machine is CI's own: it installs into
  # /usr).
  tests/package/install-test

  # The libFuzzer targets, about a minute each; a crash or a fault they check fails the run and
  # leaves the input that caused it in build-fuzz/.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBILINE_FUZZ=ON -DORBILINE_SANITIZE=ON -DORBILINE_TOOLS=OFF -DORBILINE_TESTS=OFF
  fuzz_targets=(sentence numeric_value waypoints print_formatted nmea gpsd_json gpx_point gpx_waypoints
    gpx_document nmea_out)
  cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]/#/fuzz_}"
  for target in "${fuzz_targets[@]}"; do
    work=$(mktemp -d)
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "build-fuzz/tests/fuzz/fuzz_$target" \
      -max_total_time=60 -rss_limit_mb=2048 -artifact_prefix="build-fuzz/$target-" \
      "$work" "tests/fuzz/corpus/$target"
    rm -rf "$work"
  done
fi
