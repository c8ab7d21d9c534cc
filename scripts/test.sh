#!/usr/bin/env bash
# Runs the whole suite through CTest (build first with scripts/setup.sh). Without a display the
# suite runs under a virtual one (xvfb-run) so that the window tests run too; they skip when no
# display can start.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default -j "$(nproc)"
source scripts/display.sh
with_display ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
