#!/bin/sh
# Installs what is missing, builds, and runs the program or its tests.
#   ./build.sh run      build and start the program
#   ./build.sh test     build and run every test, then again under ASan/UBSan,
#                       then each fuzz target for FUZZ_SECONDS (default 30),
#                       then the Windows build's tests under Wine
#   ./build.sh fuzz     build and run each fuzz target for FUZZ_SECONDS (default 60)
#   ./build.sh bench    build and run the benchmarks
#   ./build.sh build    build the program only (build/app/tieba_cai), as run does
#   ./build.sh windows  cross-build build/windows/tieba_cai.exe (static, mingw-w64)
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# What the program needs to be built (and, for the text on group cards, the
# recogniser's two models at run time); the tests, benchmarks and fuzz targets
# need the rest as well (a test CA, a local server, a private network, a
# browser for the page, clang for libFuzzer).
PROGRAM_PACKAGES="build-essential cmake pkg-config libcurl4-openssl-dev libzbar-dev
  libjpeg62-turbo-dev libpng-dev libgif-dev libwebp-dev libzxing-dev zlib1g-dev
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng"
TEST_PACKAGES="clang clang-format libclang-rt-14-dev python3 openssl libgtest-dev libgmock-dev
  libbenchmark-dev libqrencode-dev iproute2 util-linux chromium fonts-wqy-microhei
  fonts-noto-color-emoji libfreetype-dev fonts-noto-cjk"

program_deps() {
  sh "$ROOT/tools/install-packages.sh" $PROGRAM_PACKAGES
}

deps() {
  sh "$ROOT/tools/install-packages.sh" $PROGRAM_PACKAGES $TEST_PACKAGES
}

build() {  # build DIR [cmake options...]
  dir=$1; shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {  # run_tests DIR
  (cd "$1" && ctest --output-on-failure -j "$JOBS" --timeout 300)
}

fuzz() {  # fuzz SECONDS: every fuzz target in turn, SECONDS each
  build "$ROOT/build/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTIEBA_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  failed=""
  mkdir -p "$ROOT/build/fuzz/crashes"
  for f in "$ROOT"/build/fuzz/*_fuzz; do
    [ -f "$f" ] && [ -x "$f" ] || continue  # not the corpus folders beside them
    name=$(basename "$f")
    corpus="$ROOT/build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    # A picture takes at most about a second to screen in a release build;
    # one that stalls the readings is a fault.
    limit=30
    [ "$name" = screen_fuzz ] && limit=10
    LSAN_OPTIONS="suppressions=$ROOT/tools/lsan-suppressions.txt" \
      "$f" -max_total_time="$1" -timeout="$limit" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$ROOT/build/fuzz/crashes/$name-" "$corpus" || failed="$failed $name"
  done
  [ -z "$failed" ] || { echo "fuzz targets that failed:$failed" >&2; return 1; }
}

windows() {
  sh "$ROOT/tools/windows/build.sh"
}

# The Windows build's upstream tarballs, checked before anything is built.
windows_sources() {
  sh "$ROOT/tools/windows/check-sources.sh"
}

case "${1:-}" in
  build) program_deps; build "$ROOT/build/app" -DBUILD_TESTING=OFF ;;
  run)
    program_deps
    build "$ROOT/build/app" -DBUILD_TESTING=OFF
    exec "$ROOT/build/app/tieba_cai"
    ;;
  test)
    windows_sources
    deps
    build "$ROOT/build/release"
    run_tests "$ROOT/build/release"
    build "$ROOT/build/asan" -DTIEBA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # Some posted test pictures meet ZBar's leak too (see the suppressions).
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$ROOT/tools/lsan-suppressions.txt" run_tests "$ROOT/build/asan"
    fuzz "${FUZZ_SECONDS:-30}"
    windows
    sh "$ROOT/tools/windows/test-wine.sh"
    ;;
  windows) windows_sources; windows ;;
  bench) deps; build "$ROOT/build/release"; "$ROOT/build/release/tieba_bench" ;;
  fuzz) deps; fuzz "${FUZZ_SECONDS:-60}" ;;
  *) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
