#!/usr/bin/env bash
# Builds one benchmark and runs it under Wine: bash scripts/bench.sh NAME [ARGS...]
#   dll          Open, Make and Close through Scrivo.dll in a terminal folder, beside the system's
#                profile parser and ReadFile/WriteFile (bench/dll_bench.cpp); ARGS: shapes to run
#   open_steps   the steps of Open, Make and Close inside the library (bench/open_steps_bench.cpp)
#   scale        writes, reads, making a document and array writes through Scrivo.dll in a small
#                document against a big one, each with its ratio and target (bench/scale_bench.cpp)
#   readers, engine, values, arrays   the other benchmarks (bench/NAME_bench.cpp)
set -euo pipefail
source "$(dirname "$0")/env.sh"
name=${1:-}
if [ -z "$name" ] || [ ! -f "$ROOT/bench/${name}_bench.cpp" ]; then
  echo "usage: bash scripts/bench.sh dll|open_steps|scale|readers|engine|values|arrays [args]" >&2
  exit 2
fi
shift
bash "$ROOT/scripts/setup.sh"
build_all --target Scrivo "${name}_bench"
wine_up
trap wine_down EXIT
wine "$BUILD/bench/${name}_bench.exe" "$@"
