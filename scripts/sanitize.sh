#!/usr/bin/env bash
# Builds the debug preset (AddressSanitizer + UBSan) and runs the suite there through CTest; any
# sanitizer report fails its test. Extra arguments go to ctest (e.g. -R 'Pmx|Vmd').
# The suite runs without a display (the window tests skip there); then the window tests run again
# on a (virtual) display without leak counting: the X11 and OpenGL driver libraries keep a few
# allocations that the leak checker cannot trace back. scripts/lsan.supp lists system leaks.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset debug -j "$(nproc)" "$@"
source scripts/display.sh
ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
  with_display ctest --preset debug -j "$(nproc)" -R '^(WindowTest|Sizes/WindowFlow)\.' "$@"
