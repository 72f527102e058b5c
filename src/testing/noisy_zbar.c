/* Put in front of the real ZBar with LD_PRELOAD: before each scan it says
   on standard error what ZBar itself says there on some pictures, through
   the C library's stderr as ZBar does, and notes the scan in the file that
   NOISY_ZBAR_LOG names, so that a test knows the warning was written. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct zbar_image_scanner_s zbar_image_scanner_t;
typedef struct zbar_image_s zbar_image_t;
typedef int scan_image_fn(zbar_image_scanner_t*, zbar_image_t*);

int zbar_scan_image(zbar_image_scanner_t* scanner, zbar_image_t* image) {
  scan_image_fn* real = (scan_image_fn*)dlsym(RTLD_NEXT, "zbar_scan_image");
  fprintf(stderr,
          "WARNING: decoder/databar.c:1265: _zbar_decode_databar: Assertion "
          "\"seg->finder >= 0\" "
          "failed.\n\ti=20 f=-1(000) part=0\n");
  fflush(stderr);
  const char* log = getenv("NOISY_ZBAR_LOG");
  FILE* noted = log ? fopen(log, "a") : NULL;
  if (noted) {
    fputs("scan\n", noted);
    fclose(noted);
  }
  return real ? real(scanner, image) : -1;
}
