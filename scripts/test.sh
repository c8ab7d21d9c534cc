#!/usr/bin/env bash
# Runs the whole suite through CTest (build first with scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
