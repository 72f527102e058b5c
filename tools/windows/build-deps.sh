#!/bin/sh
# Cross-builds the libraries of the Windows x86-64 build, statically, from
# Debian's source packages into a cache outside the repository:
#   tools/windows/build-deps.sh        (as root the first time on a machine)
# The cache ($TIEBA_WIN_CACHE, default /var/cache/tieba_cai-win64) holds
# prefix/ (include, lib, lib/pkgconfig) and a stamp; a rerun whose stamp
# matches does nothing. Where the Debian mirror lacks a source package's
# files, the upstream tarball named in LOCAL is taken from $TIEBA_SOURCES
# (default ../shared/sources beside the repository), checked against the
# SHA256SUMS there.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
CACHE=${TIEBA_WIN_CACHE:-/var/cache/tieba_cai-win64}
PREFIX=$CACHE/prefix
HOST=x86_64-w64-mingw32
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
JOBS=$(nproc 2>/dev/null || echo 2)
SRC_LIST=/etc/apt/sources.list.d/tieba-cai-src
SOURCES=${TIEBA_SOURCES:-$ROOT/../shared/sources}

# Source package and the versions to take, first found first: the version
# Debian 12 installs, then older ones (security versions are not always
# published as source).
VERSIONS="
zlib 1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1
libpng1.6 1.6.39-2+deb12u6 1.6.39-2+deb12u5 1.6.39-2+deb12u1 1.6.39-2
libjpeg-turbo 1:2.1.5-2
giflib 5.2.1-2.5+deb12u1 5.2.1-2.5
libwebp 1.2.4-0.2+deb12u1 1.2.4-0.2
zbar 0.23.92-7+deb12u1 0.23.92-7
curl 7.88.1-10+deb12u15 7.88.1-10+deb12u14 7.88.1-10+deb12u12 7.88.1-10
qrencode 4.1.1-1
zxing-cpp 1.4.0-3
leptonlib 1.82.0-3
tesseract 5.3.0-2
freetype 2.12.1+dfsg-5+deb12u4 2.12.1+dfsg-5+deb12u3 2.12.1+dfsg-5
"
# The recogniser's models, from Debian's binary packages: package, version.
MODELS="
tesseract-ocr-chi-sim 1:4.1.0-2
tesseract-ocr-eng 1:4.1.0-2
"
# Source package, its version, and the same upstream release in $SOURCES
# for mirrors that list the package but lack its files.
LOCAL="
zxing-cpp 1.4.0-3 zxing-cpp_1.4.0.orig.tar.xz
"
# GoogleTest for the unit tests' Windows build comes from the sources that
# Debian's googletest package installs.
GTEST_SRC=/usr/src/googletest

PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev nasm cmake make autoconf automake libtool autopoint gettext pkg-config
  dpkg-dev googletest"

export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=

stamp() {
  echo "$VERSIONS$LOCAL$MODELS"
  dpkg-query -W -f='${Version}\n' googletest 2>/dev/null || true
  cat "$0" "$TOOLCHAIN" "$ROOT/src/platform/iconv_win32.c" "$ROOT/src/platform/iconv_win32.h" |
    sha256sum
}

install_tools() {
  sh "$ROOT/tools/install-packages.sh" $PACKAGES
}

# deb-src twins of the machine's enabled Debian entries, in files of our own.
add_source_entries() {
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$SRC_LIST.sources" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /Types:[^\n]*deb/ && !/Enabled: *no/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done >"$SRC_LIST.sources"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$SRC_LIST.list"
  fi
  trap remove_source_entries EXIT INT TERM
  apt-get update -qq
}

remove_source_entries() { rm -f "$SRC_LIST.sources" "$SRC_LIST.list"; }

# fetch PACKAGE VERSION... : unpacks the first version found into
# $CACHE/src/PACKAGE/<dir> and records it in $CACHE/src/PACKAGE/version;
# fails when there is none.
fetch() {
  pkg=$1; shift
  dir=$CACHE/src/$pkg
  for v in "$@"; do
    [ -f "$dir/version" ] && [ "$(cat "$dir/version")" = "$v" ] && return 0
  done
  [ -f "$SRC_LIST.sources" ] || add_source_entries
  for v in "$@"; do
    rm -rf "$dir" && mkdir -p "$dir"
    if (cd "$dir" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
      echo "$v" >"$dir/version"
      echo "source: $pkg $v"
      return 0
    fi
  done
  # The mirror may lack a Debian part; the upstream tarball alone then does.
  for v in "$@"; do
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --download-only "$pkg=$v" >/dev/null 2>&1) || true
    for t in "$dir"/*.orig.tar.*; do
      [ -f "$t" ] || continue
      tar -xf "$t" -C "$dir"
      echo "$v" >"$dir/version"
      echo "source: $pkg $v (upstream tarball only)"
      return 0
    done
  done
  rm -rf "$dir"
  echo "no source package found for $pkg ($*)" >&2
  fetch_local "$pkg"
}

# fetch_local PACKAGE: unpacks the upstream tarball that LOCAL names for it,
# from $SOURCES, once a copy of it has matched its SHA-256 in SHA256SUMS
# (check-sources.sh).
fetch_local() {
  entry=$(echo "$LOCAL" | awk -v p="$1" '$1 == p { print $2, $3 }')
  [ -n "$entry" ] || return 1
  v=${entry% *} tarball=${entry#* } dir=$CACHE/src/$1
  mkdir -p "$dir"
  if ! TIEBA_SOURCES=$SOURCES sh "$HERE/check-sources.sh" "$tarball" "$dir"; then
    rm -rf "$dir"
    return 1
  fi
  tar -xf "$dir/$tarball" -C "$dir"
  echo "$v" >"$dir/version"
  echo "source: $1 $v (upstream tarball from $SOURCES, SHA-256 checked)"
}

srcdir() { find "$CACHE/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1; }

cmake_dep() {  # cmake_dep PACKAGE [cmake options...]
  pkg=$1; shift
  cmake -S "$(srcdir "$pkg")" -B "$CACHE/build/$pkg" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DTIEBA_WIN_DEPS="$PREFIX" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$CACHE/build/$pkg" -j "$JOBS" >/dev/null
  cmake --install "$CACHE/build/$pkg" >/dev/null
}

pc_file() {  # pc_file NAME VERSION LIBS [PRIVATE_LIBS]
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 (static, Windows x86-64)
Version: $2
Libs: -L\${libdir} $3
Libs.private: ${4:-}
Cflags: -I\${includedir}
EOF
}

build_iconv() {
  b=$CACHE/build/iconv
  mkdir -p "$b"
  $CC -O2 -Wall -Wextra -I"$ROOT/src" -c "$ROOT/src/platform/iconv_win32.c" -o "$b/iconv.o"
  $AR rcs "$PREFIX/lib/libiconv.a" "$b/iconv.o"
  cp "$ROOT/src/platform/iconv_win32.h" "$PREFIX/include/iconv.h"
}

build_zlib() {  # Debian's zlib source lacks win32/; it is a handful of C files
  s=$(srcdir zlib) b=$CACHE/build/zlib
  mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    $CC -O2 -c "$s/$f.c" -o "$b/$f.o"
  done
  $AR rcs "$PREFIX/lib/libz.a" "$b"/*.o
  cp "$s/zlib.h" "$s/zconf.h" "$PREFIX/include/"
  pc_file zlib 1.2.13 -lz
}

build_giflib() {
  s=$(srcdir giflib) b=$CACHE/build/giflib
  mkdir -p "$b"
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    $CC -O2 -c "$s/$f.c" -o "$b/$f.o"
  done
  $AR rcs "$PREFIX/lib/libgif.a" "$b"/*.o
  cp "$s/gif_lib.h" "$PREFIX/include/"
}

# ZBar 0.23.92's SQ code reader leaves by a bare "return 1" on one of its
# ways out, keeping the three border arrays it has made: 144 bytes for each
# scan of some pictures without a code. That way out now frees them too.
patch_zbar() {
  f=$1/zbar/sqcode.c
  mark="/* tieba_cai: frees the borders */"
  grep -qF "$mark" "$f" && return 0
  line='^    if (cur_len != border_len || border_len < 6)$'
  grep -q "$line" "$f" || { echo "zbar: sqcode.c has changed; review the patch" >&2; return 1; }
  sed -i "/$line/{n;s|^        return 1;\$|        goto free_borders; $mark|}" "$f"
  grep -qF "$mark" "$f" || { echo "zbar: sqcode.c has changed; review the patch" >&2; return 1; }
}

build_zbar() {
  s=$(srcdir zbar)
  patch_zbar "$s"
  [ -x "$s/configure" ] || (cd "$s" && autoreconf -fi >/dev/null 2>&1)
  mkdir -p "$CACHE/build/zbar"
  (cd "$CACHE/build/zbar" && "$s/configure" --host=$HOST --prefix="$PREFIX" \
    --enable-static --disable-shared --disable-video --disable-nls --disable-doc \
    --disable-pthread --without-x --without-xshm --without-xv --without-gtk --without-qt \
    --without-python --without-java --without-imagemagick --without-graphicsmagick \
    --without-dbus --without-jpeg --with-libiconv-prefix="$PREFIX" \
    CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" >/dev/null &&
    make -j "$JOBS" >/dev/null && make install >/dev/null)
  # ZBar's own .pc does not name its iconv.
  sed -i 's/^Libs:.*/& -liconv/' "$PREFIX/lib/pkgconfig/zbar.pc"
}

# Schannel's own certificate check, which libcurl uses unless it is given a
# CA file, is missing from Wine, which then takes any certificate. Under Wine
# only (found as libcurl finds it for ALPN: ntdll has wine_get_version),
# libcurl checks the chain itself against the Windows certificate stores, as
# it does for a CA file with the system's roots. Real Windows keeps Schannel's
# own check. The line patched is Debian's, or as an older version of this
# script left it.
patch_curl() {
  f=$1/lib/vtls/schannel.c
  mark="/* tieba_cai: libcurl checks the chain under Wine */"
  grep -qF "$mark" "$f" && return 0
  was='\(false;\|true; /\* tieba_cai: libcurl checks the chain \*/\)'
  line="^    backend->use_manual_cred_validation = $was\$"
  grep -q "$line" "$f" || { echo "curl: schannel.c has changed; review the patch" >&2; return 1; }
  wine='!!GetProcAddress(GetModuleHandle(TEXT("ntdll")), "wine_get_version")'
  sed -i "s#$line#    backend->use_manual_cred_validation = $wine; $mark#" "$f"
  [ "$(grep -cF "$mark" "$f")" = 1 ] || { echo "curl: schannel.c patch failed" >&2; return 1; }
}

build_curl() {
  s=$(srcdir curl) b=$CACHE/build/curl
  mkdir -p "$b"
  patch_curl "$s"
  (cd "$b" && "$s/configure" --host=$HOST --prefix="$PREFIX" --enable-static --disable-shared \
    --with-schannel --with-zlib="$PREFIX" --without-ca-bundle --without-ca-path \
    --without-brotli --without-zstd --without-libpsl --without-libidn2 --without-nghttp2 \
    --without-libssh2 --without-librtmp --disable-ldap --disable-ldaps --disable-rtsp \
    --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap \
    --disable-smtp --disable-gopher --disable-mqtt --disable-ftp --disable-smb \
    --disable-manual >/dev/null &&
    make -C lib -j "$JOBS" >/dev/null && make -C lib install >/dev/null &&
    make -C include install >/dev/null && make install-pkgconfigDATA >/dev/null)
}

# The readers, and the writers for the page of codes; no tools, tests or bindings.
build_zxing() {
  cmake_dep zxing-cpp -DBUILD_READERS=ON -DBUILD_WRITERS=ON -DBUILD_EXAMPLES=OFF \
    -DBUILD_BLACKBOX_TESTS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYTHON_MODULE=OFF \
    -DBUILD_DEPENDENCIES=LOCAL
  [ -f "$PREFIX/lib/pkgconfig/zxing.pc" ] || pc_file zxing 1.4.0 -lZXing
  sed -i 's|^Cflags:.*|Cflags: -I${includedir} -I${includedir}/ZXing|' \
    "$PREFIX/lib/pkgconfig/zxing.pc"
}

build_images() {
  cmake_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a"
  cmake_dep libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON
  build_giflib
  cmake_dep libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

build_test_libs() {
  cmake_dep qrencode -DWITH_TOOLS=NO -DWITH_TESTS=NO
  cmake -S "$GTEST_SRC" -B "$CACHE/build/googletest" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$CACHE/build/googletest" -j "$JOBS" >/dev/null
  cmake --install "$CACHE/build/googletest" >/dev/null
}

# Leptonica as Tesseract needs it, handed grey rasters: without image
# libraries, which it would otherwise link in from the prefix by itself
# (webp is looked for with find_library, which the DISABLE flags do not stop).
build_leptonica() {
  cmake_dep leptonlib -DSW_BUILD=OFF -DBUILD_PROG=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    -DWEBP_LIBRARY= -DWEBPMUX_LIBRARY= -DJP2K_LIBRARY=
}

# Tesseract's LSTM recogniser alone (Debian's models have no legacy part),
# without -march=native (its SIMD variants are chosen at run time), and
# without the debug fonts and image writing that want libtiff and libpng.
# Its CMakeLists names Ws2_32, which mingw ships as libws2_32.a.
build_tesseract() {
  s=$(srcdir tesseract)
  sed -i 's/\bWs2_32\b/ws2_32/g' "$s/CMakeLists.txt"
  cmake_dep tesseract -DSW_BUILD=OFF -DBUILD_TRAINING_TOOLS=OFF -DDISABLE_CURL=ON \
    -DDISABLE_ARCHIVE=ON -DGRAPHICS_DISABLED=ON -DOPENMP_BUILD=OFF -DBUILD_TESTS=OFF \
    -DINSTALL_CONFIGS=OFF -DCOMPILER_SUPPORTS_MARCH_NATIVE=OFF -DDISABLED_LEGACY_ENGINE=ON \
    -DCMAKE_CXX_FLAGS="-DTESSERACT_DISABLE_DEBUG_FONTS -DTESSERACT_IMAGEDATA_AS_PIX"
}

# fetch_models: the model packages of MODELS, downloaded into $CACHE/src/models.
fetch_models() {
  dir=$CACHE/src/models
  mkdir -p "$dir"
  echo "$MODELS" | while read -r pkg v; do
    [ -n "$pkg" ] || continue
    ls "$dir/${pkg}_"*.deb >/dev/null 2>&1 && continue
    (cd "$dir" && apt-get download -qq "$pkg=$v" 2>/dev/null) ||
      { echo "no binary package $pkg $v" >&2; exit 1; }
    echo "model package: $pkg $v"
  done
}

# The models go to prefix/share/tessdata, from which the exe embeds them.
install_models() {
  b=$CACHE/build/models
  mkdir -p "$b" "$PREFIX/share/tessdata"
  for deb in "$CACHE/src/models/"*.deb; do
    dpkg-deb -x "$deb" "$b"
  done
  for language in chi_sim eng; do
    cp "$b/usr/share/tesseract-ocr/5/tessdata/$language.traineddata" "$PREFIX/share/tessdata/"
  done
}

build_ocr() {
  build_leptonica
  build_tesseract
  install_models
}

# FreeType draws the text of the tests' card pictures; no other library.
build_freetype() {
  cmake_dep freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$PREFIX/include" \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a"
}

# The slow configure scripts run side by side; each part logs to build/NAME.log.
build_all() {
  rm -rf "$PREFIX" "$CACHE/build"
  mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$CACHE/build"
  build_iconv
  build_zlib
  pids=""
  for part in build_zbar build_curl build_images build_zxing build_ocr build_freetype \
    build_test_libs; do
    ($part >"$CACHE/build/$part.log" 2>&1) &
    pids="$pids $!:$part"
  done
  failed=""
  for p in $pids; do
    wait "${p%%:*}" || failed="$failed ${p#*:}"
  done
  for part in $failed; do
    tail -n 40 "$CACHE/build/$part.log" >&2
    echo "failed: $part (log: $CACHE/build/$part.log)" >&2
  done
  [ -z "$failed" ]
}

main() {
  if [ -f "$CACHE/stamp" ] && [ "$(stamp)" = "$(cat "$CACHE/stamp")" ]; then
    echo "Windows libraries up to date in $PREFIX"
    return 0
  fi
  install_tools
  mkdir -p "$CACHE/src"
  while read -r pkg versions; do
    [ -z "$pkg" ] || fetch "$pkg" $versions || exit 1
  done <<EOF
$VERSIONS
EOF
  fetch_models
  remove_source_entries
  build_all
  stamp >"$CACHE/stamp"
  echo "Windows libraries built in $PREFIX"
}

main "$@"
