#!/bin/sh
# Runs the Windows build's tests under Wine: the unit tests' Windows build in
# a fresh prefix, then the end-to-end tests of tieba_cai.exe, which the Linux
# test program runs in a private network, each in a copy of that prefix. The
# prefix is thrown away afterwards.
#   tools/windows/test-wine.sh [gtest options for the unit tests...]
# $TIEBA_WIN_BUILD names the Windows build folder (default build/windows),
# $TIEBA_LINUX_BUILD the Linux one (default build/release, brought up to date).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${TIEBA_WIN_BUILD:-$ROOT/build/windows}
LINUX=${TIEBA_LINUX_BUILD:-$ROOT/build/release}
JOBS=$(nproc 2>/dev/null || echo 2)

sh "$ROOT/tools/install-packages.sh" wine wine64

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tieba-wine.XXXXXX")
# No display, no Mono or Gecko installers, no debug chatter.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WAYLAND_DISPLAY
stop_server() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
finish() {
  stop_server
  rm -rf "$WINEPREFIX"
}
trap finish EXIT INT TERM

# Wine's background processes keep inherited pipes open: the server is
# started apart, with its output going nowhere.
start=$(date +%s)
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot -i >/dev/null 2>&1 </dev/null || true
echo "Wine prefix made in $(($(date +%s) - start)) s"
wine "$BUILD/tieba_tests.exe" "$@"

# The end-to-end tests copy the prefix: its server ends first, so that the
# registry is on disk.
stop_server
cmake -S "$ROOT" -B "$LINUX" >/dev/null
cmake --build "$LINUX" -j "$JOBS" --target tieba_tests >/dev/null
TIEBA_WINE_EXE="$BUILD/tieba_cai.exe" "$LINUX/tieba_tests" --gtest_filter='WineExecutable.*'
