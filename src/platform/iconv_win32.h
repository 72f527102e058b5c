/* iconv on the Windows code-page conversions, for the libraries that want one
   (ZBar). Installed as <iconv.h> in the Windows dependency prefix.
   Stateless encodings only; a whole input either converts or fails. */
#ifndef TIEBA_ICONV_WIN32_H
#define TIEBA_ICONV_WIN32_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

/* Names as glibc knows them ("UTF-8", "SJIS", "BIG-5", "ISO8859-1", "GB18030",
   "UTF-16LE", ...), any case, with or without '-' and '_'; a "//..." suffix
   is ignored. Unknown names give (iconv_t)-1 with errno EINVAL. */
iconv_t iconv_open(const char* tocode, const char* fromcode);

/* Converts all of *inbuf or nothing: EILSEQ for bytes that are not valid in
   the source encoding or have no form in the target one, E2BIG when the
   output does not fit. A null inbuf resets (there is no state). */
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);

int iconv_close(iconv_t cd);

/* The Windows code page for a name that iconv_open takes, when the system
   has it; 0 otherwise. UTF-16 gives 1200 (little-endian) or 1201 (big-endian),
   which only iconv knows: MultiByteToWideChar does not. */
unsigned iconv_win32_code_page(const char* name);

#ifdef __cplusplus
}
#endif

#endif
