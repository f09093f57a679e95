# Sourced by the scripts: the build folder and a private Wine prefix inside it.
# BUILD_TYPE=RelWithDebInfo (with its own BUILD folder) builds a DLL that keeps its symbols.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
export WINEPREFIX=$BUILD/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}"
  cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" "$@"
}

# A persistent wineserver with its output detached: without it CTest hangs on the
# inherited pipe and every process pays the server's start-up.
wine_up() {
  mkdir -p "$WINEPREFIX"
  # The server creates the files, with its umask: 022, whatever the caller's.
  (umask 022; wineserver -p >/dev/null 2>&1 </dev/null) || true  # already running is fine
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # A new prefix: the server writes its registry files only when it ends, and tests that make a
    # prefix of their own copy them.
    wine wineboot >/dev/null 2>&1 </dev/null || true
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 </dev/null || true
    (umask 022; wineserver -p >/dev/null 2>&1 </dev/null) || true
  fi
  wine wineboot >/dev/null 2>&1 </dev/null || true
}
wine_down() { wineserver -k >/dev/null 2>&1 </dev/null || true; }
