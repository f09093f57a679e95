#!/usr/bin/env bash
# Builds the DLL, lays out a temporary terminal folder with a sample document in its files folder,
# and runs the demo in it under Wine as the terminal would load the DLL.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"
build_all --target Scrivo demo
wine_up
terminal=$(mktemp -d)
trap 'wine_down; rm -rf "$terminal"' EXIT
mkdir -p "$terminal/MQL5/Files" "$terminal/MQL5/Libraries"
cp "$BUILD/demo/demo.exe" "$terminal/terminal64.exe"
cp "$BUILD/Scrivo.dll" "$terminal/MQL5/Libraries/"
cp "$ROOT/demo/sample.ini" "$terminal/MQL5/Files/sample.ini"
(cd "$terminal" && wine terminal64.exe 'MQL5\Libraries\Scrivo.dll' sample.ini)
