# Cross-compiling for Windows x86-64 with Debian's mingw-w64 (POSIX thread
# model, for std::thread and friends). TIEBA_WIN_DEPS names the prefix of the
# cross-built libraries; it is searched like a sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TIEBA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIEBA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIEBA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TIEBA_MINGW}-windres)
set(CMAKE_AR ${TIEBA_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TIEBA_MINGW}-ranlib CACHE FILEPATH "")

if(NOT TIEBA_WIN_DEPS AND DEFINED ENV{TIEBA_WIN_DEPS})
  set(TIEBA_WIN_DEPS $ENV{TIEBA_WIN_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TIEBA_MINGW} ${TIEBA_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIEBA_WIN_DEPS)

# pkg-config sees only the cross-built libraries, with their private
# dependencies, since everything is linked statically.
if(TIEBA_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${TIEBA_WIN_DEPS}/lib/pkgconfig:${TIEBA_WIN_DEPS}/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(PKG_CONFIG_ARGN --static)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
