// The pixel loops of the copies and the finder search, built for AVX2 and
// for plain x86-64 where GCC can make both and the loader chooses by the
// processor (ifunc: glibc only). Their arithmetic is integer, so either
// makes the same pixels; the wider vectors take a quarter off the blur.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define TIEBA_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TIEBA_PIXEL_LOOP
#endif
