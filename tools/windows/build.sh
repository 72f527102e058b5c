#!/bin/sh
# Builds the Windows x86-64 console program (and its unit tests) with
# mingw-w64, linked statically:
#   tools/windows/build.sh [cmake options...]
# Output: $TIEBA_WIN_BUILD (default build/windows)/tieba_cai.exe and tieba_tests.exe.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
CACHE=${TIEBA_WIN_CACHE:-/var/cache/tieba_cai-win64}
BUILD=${TIEBA_WIN_BUILD:-$ROOT/build/windows}
JOBS=$(nproc 2>/dev/null || echo 2)

TIEBA_WIN_CACHE=$CACHE sh "$HERE/build-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DTIEBA_WIN_DEPS="$CACHE/prefix" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
echo "built $BUILD/tieba_cai.exe"
