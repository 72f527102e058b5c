#!/bin/sh
# Runs the unit tests' Windows build under Wine, in a fresh prefix that is
# thrown away afterwards:
#   tools/windows/test-wine.sh [gtest options...]
# $TIEBA_WIN_BUILD names the build folder (default build/windows).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${TIEBA_WIN_BUILD:-$ROOT/build/windows}

missing=""
for p in wine wine64; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "run as root to install:$missing" >&2; exit 1; }
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tieba-wine.XXXXXX")
# No display, no Mono or Gecko installers, no debug chatter.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WAYLAND_DISPLAY
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT INT TERM

# Wine's background processes keep inherited pipes open: the server is
# started apart, with its output going nowhere.
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot -i >/dev/null 2>&1 </dev/null || true
wine "$BUILD/tieba_tests.exe" "$@"
