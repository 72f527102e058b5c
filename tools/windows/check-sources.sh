#!/bin/sh
# Checks the upstream tarballs that build-deps.sh takes from $TIEBA_SOURCES
# (default ../shared/sources beside the repository), those its LOCAL names,
# against the SHA256SUMS there; says what is wrong and fails when one is
# missing or does not match:
#   tools/windows/check-sources.sh               every tarball of LOCAL, where they lie
#   tools/windows/check-sources.sh TARBALL DIR   that one, copied into DIR, the copy checked
# ./build.sh runs the first before a test run or a Windows build, so that a
# clone elsewhere learns at once that it needs them; build-deps.sh the second.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
SOURCES=${TIEBA_SOURCES:-$ROOT/../shared/sources}

present() {  # present TARBALL
  if [ ! -f "$SOURCES/$1" ] || [ ! -f "$SOURCES/SHA256SUMS" ]; then
    echo "no $1 and SHA256SUMS in $SOURCES (set TIEBA_SOURCES)" >&2
    return 1
  fi
}

matches() {  # matches TARBALL FILE: FILE, the tarball or a copy of it, has its SHA-256
  expected=$(awk -v f="$1" '$2 == f || $2 == "*" f { print $1 }' "$SOURCES/SHA256SUMS")
  actual=$(sha256sum <"$2" | cut -d ' ' -f 1)
  if [ -z "$expected" ] || [ "$actual" != "$expected" ]; then
    echo "$SOURCES/$1: SHA-256 $actual, SHA256SUMS says ${expected:-nothing}: not used" >&2
    return 1
  fi
}

if [ $# -eq 2 ]; then
  present "$1"
  cp "$SOURCES/$1" "$2/"
  matches "$1" "$2/$1"
  exit 0
fi
# LOCAL's lines: source package, version, tarball.
tarballs=$(awk '/^LOCAL="/ { on = 1; next } on && /^"/ { exit } on && NF == 3 { print $3 }' \
  "$HERE/build-deps.sh")
[ -n "$tarballs" ] || { echo "no tarballs named in LOCAL of $HERE/build-deps.sh" >&2; exit 1; }
for tarball in $tarballs; do
  present "$tarball"
  matches "$tarball" "$SOURCES/$tarball"
done
