#!/usr/bin/env bash
# Renders the scenes and panels into docs/screens/*.png at 720x1280 and 1280x720: the window
# road test (login panel, filled form, main scene, a chat turn) against the local back-end, on a
# virtual display when there is none. Build first (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default -j "$(nproc)" --target scenes_tests
source scripts/display.sh
mkdir -p docs/screens
PARLORA_SCREENS_DIR="$PWD/docs/screens" with_display build/tests/scenes_tests --gtest_filter='Sizes/WindowFlow.*'
ls docs/screens
