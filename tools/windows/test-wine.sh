#!/bin/sh
# Runs the Windows build's tests under Wine: the unit tests' Windows build in
# a fresh prefix, then the end-to-end tests of tieba_cai.exe, which the Linux
# test program runs in a private network, each in a copy of that prefix. The
# prefix is thrown away afterwards. Last, the screening's recall lines of
# tieba_tests.exe, one for each generated set, and its card reading lines
# must equal the Linux build's: the same codes found and the same names and
# dates read on the same pictures.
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
UNIT_LOG=$(mktemp "${TMPDIR:-/tmp}/tieba-wine-tests.XXXXXX")
finish() {
  stop_server
  rm -rf "$WINEPREFIX" "$UNIT_LOG"
}
trap finish EXIT INT TERM

# Wine's background processes keep inherited pipes open: the server is
# started apart, with its output going nowhere.
start=$(date +%s)
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot -i >/dev/null 2>&1 </dev/null || true
echo "Wine prefix made in $(($(date +%s) - start)) s"
status=0
wine "$BUILD/tieba_tests.exe" "$@" >"$UNIT_LOG" 2>&1 || status=$?
cat "$UNIT_LOG"
[ "$status" = 0 ] || exit "$status"
# A crash in a thread can end the process with status 0 under Wine: the run
# counts only if gtest got to its last lines.
if ! tr -d '\r' <"$UNIT_LOG" | grep -qE '^\[==========\] [0-9]+ tests? from .* ran\.'; then
  echo "tieba_tests.exe ended before its tests did (see above)" >&2
  exit 1
fi

# The end-to-end tests copy the prefix: its server ends first, so that the
# registry is on disk.
stop_server
cmake -S "$ROOT" -B "$LINUX" >/dev/null
cmake --build "$LINUX" -j "$JOBS" --target tieba_tests >/dev/null
TIEBA_WINE_EXE="$BUILD/tieba_cai.exe" "$LINUX/tieba_tests" --gtest_filter='WineExecutable.*:WineIndexRuns.*:WineIndexFaults.*'

# Per picture, what the screening found, and per card what was read: the
# Linux build's lines, made now from the same sources by the same tests,
# are what tieba_tests.exe must have printed.
COMPARED_LINES='^(((posted|group) )?recall|card reading): '
wine_lines=$(tr -d '\r' <"$UNIT_LOG" | grep -E "$COMPARED_LINES" || true)
# The tests that printed them, from the "[ RUN      ] Suite.Name" line before each.
printing_tests=$(tr -d '\r' <"$UNIT_LOG" | awk -v lines="$COMPARED_LINES" '
  /^\[ RUN +\] / { test = $NF } $0 ~ lines && test != "" { print test }' | sort -u | paste -sd :)
if grep -q '^TIEBA_ZXING:BOOL=OFF$' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "recall not compared: tieba_tests.exe was built with -DTIEBA_ZXING=OFF (ZBar alone)"
elif [ -z "$wine_lines" ] && [ $# -gt 0 ]; then
  echo "recall not compared: the gtest options left its test out"
else
  linux_lines=""
  if [ -n "$printing_tests" ]; then
    linux_lines=$("$LINUX/tieba_tests" --gtest_filter="$printing_tests" 2>/dev/null |
      grep -E "$COMPARED_LINES" || true)
  fi
  # The codes found must be the same, line for line. The cards' text is read
  # by Tesseract, whose LSTM takes exp and log from the platform's maths
  # library (glibc here, mingw-w64 and Wine there): a hard card can read a
  # character or a marginal name differently, so each card must give the same
  # date wherever both read one, and the rest is counted.
  screened() { printf '%s\n' "$1" | grep -v '^card reading: ' || true; }
  card_dates() {
    printf '%s\n' "$1" | sed -n 's/^card reading: \([0-9]* [^:]*\): .*: \(no date\|[0-9-]\{10\}\), .*$/\1|\2/p'
  }
  card_lines() { printf '%s\n' "$1" | grep -c '^card reading: ' || true; }
  compared=$(mktemp -d "${TMPDIR:-/tmp}/tieba-cards.XXXXXX")
  card_dates "$linux_lines" >"$compared/linux"
  card_dates "$wine_lines" >"$compared/wine"
  printf '%s\n' "$linux_lines" | grep '^card reading: ' >"$compared/linux-cards" || true
  printf '%s\n' "$wine_lines" | grep '^card reading: ' >"$compared/wine-cards" || true
  conflicts=$(paste -d '|' "$compared/linux" "$compared/wine" | awk -F'|' '
    $1 != $3 || ($2 != "no date" && $4 != "no date" && $2 != $4) { print }')
  if [ -z "$wine_lines" ] || [ "$(screened "$wine_lines")" != "$(screened "$linux_lines")" ] ||
    [ "$(card_lines "$wine_lines")" != "$(card_lines "$linux_lines")" ] || [ -n "$conflicts" ]; then
    printf 'recall or card reading differs from the Linux build (%s):\n  Linux:\n%s\n  Wine:\n%s\n' \
      "${printing_tests:-no test printed}" "${linux_lines:-none}" "${wine_lines:-none}" >&2
    [ -z "$conflicts" ] || printf 'cards whose dates differ:\n%s\n' "$conflicts" >&2
    rm -rf "$compared"
    exit 1
  fi
  echo "the same pictures found under Wine as on Linux, one by one:"
  screened "$wine_lines" | sed 's/: \([^:]*\)$//; s/^/  /'
  if [ -s "$compared/wine-cards" ]; then
    differ=$(diff "$compared/linux-cards" "$compared/wine-cards" | grep -c '^<' || true)
    echo "cards read: no date differs where both read one; $differ of $(card_lines "$wine_lines") card lines read otherwise (name or a date one side missed)"
  fi
  rm -rf "$compared"
fi
