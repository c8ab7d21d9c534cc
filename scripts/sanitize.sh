#!/usr/bin/env bash
# Builds the debug preset (AddressSanitizer + UBSan) and runs the suite there through CTest; any
# sanitizer report fails its test. Runs under a virtual display when there is none. Extra arguments go to ctest (e.g. -R 'Pmx|Vmd').
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
source scripts/display.sh
with_display ctest --preset debug -j "$(nproc)" "$@"
