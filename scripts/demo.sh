#!/usr/bin/env bash
# Builds the DLL and runs the demo under Wine.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"
build_all --target Scrivo demo
wine_up
trap wine_down EXIT
wine "$BUILD/demo/demo.exe" "$(winepath -w "$BUILD/Scrivo.dll" 2>/dev/null)"
