#!/usr/bin/env bash
# Builds everything and runs every test under Wine.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"
build_all
wine_up
trap wine_down EXIT
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 600
