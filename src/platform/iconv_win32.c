/* iconv for the Windows build: every conversion goes through UTF-16 with
   MultiByteToWideChar and WideCharToMultiByte. */
#include "platform/iconv_win32.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Converts text in two hops, from the source bytes to a malloc'd UTF-16 buffer and from there to
   the target encoding. A handle holds just two code pages, found by reducing each charset name to
   a key and searching a table, where 0 means no usable page. The second hop runs once to measure
   and again to write, so the caller's pointers and output buffer change only when the whole result
   fits. */
enum { kUtf16Le = 1200, kUtf16Be = 1201, kGb18030 = 54936 };

struct converter {
  unsigned from;
  unsigned to;
};

/* strcmp compares these with the output of normalize, so an entry with a lower-case letter, '-' or
   '_' would never match. */
static const struct {
  const char* name; /* upper case, without '-' and '_' */
  unsigned code_page;
} kCodePages[] = {
    {"UTF8", CP_UTF8},     {"SJIS", 932},         {"SHIFTJIS", 932},     {"CP932", 932},
    {"WINDOWS31J", 932},   {"MSKANJI", 932},      {"BIG5", 950},         {"CP950", 950},
    {"GB2312", 936},       {"GBK", 936},          {"CP936", 936},        {"EUCCN", 936},
    {"GB18030", kGb18030}, {"EUCJP", 20932},      {"EUCKR", 51949},      {"CP949", 949},
    {"LATIN1", 28591},     {"ISO88591", 28591},   {"ISO88592", 28592},   {"ISO88593", 28593},
    {"ISO88594", 28594},   {"ISO88595", 28595},   {"ISO88596", 28596},   {"ISO88597", 28597},
    {"ISO88598", 28598},   {"ISO88599", 28599},   {"ISO885911", 874},    {"ISO885913", 28603},
    {"ISO885915", 28605},  {"ASCII", 20127},      {"USASCII", 20127},    {"CP437", 437},
    {"CP1252", 1252},      {"WINDOWS1252", 1252}, {"UTF16LE", kUtf16Le}, {"UTF16BE", kUtf16Be},
    {"UCS2LE", kUtf16Le},  {"UCS2BE", kUtf16Be},
};

/* "ISO-8859-1//TRANSLIT" -> "ISO88591"; 0 when too long. */
static int normalize(const char* name, char* out, size_t size) {
  size_t n = 0;
  for (; *name && !(name[0] == '/' && name[1] == '/'); ++name) {
    if (*name == '-' || *name == '_') continue;
    /* Keeps a byte for the terminator: a 32-byte buffer takes 31 characters. */
    if (n + 1 >= size) return 0;
    /* toupper is undefined for negative values other than EOF, hence the cast. */
    out[n++] = (char)toupper((unsigned char)*name);
  }
  out[n] = '\0';
  return 1;
}

/* A code page the system can convert; 0 for none. */
static unsigned usable(unsigned code_page) {
  /* The UTF-16 pages skip the system check because this code converts them itself, by copying and
     swapping bytes. */
  if (code_page == kUtf16Le || code_page == kUtf16Be || IsValidCodePage(code_page)) {
    return code_page;
  }
  /* Systems without GB18030 still have GBK, which covers its two-byte part. */
  return code_page == kGb18030 && IsValidCodePage(936) ? 936 : 0;
}

unsigned iconv_win32_code_page(const char* name) {
  char key[32];
  if (!normalize(name, key, sizeof key)) return 0;
  for (size_t i = 0; i < sizeof kCodePages / sizeof kCodePages[0]; ++i) {
    if (strcmp(key, kCodePages[i].name) == 0) return usable(kCodePages[i].code_page);
  }
  return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode) {
  unsigned to = iconv_win32_code_page(tocode);
  unsigned from = iconv_win32_code_page(fromcode);
  /* Both names are checked before the allocation, so a refusal has nothing to free. */
  if (to == 0 || from == 0) {
    errno = EINVAL;
    return (iconv_t)-1;
  }
  struct converter* cd = malloc(sizeof *cd);
  if (cd == NULL) {
    errno = ENOMEM;
    return (iconv_t)-1;
  }
  cd->from = from;
  cd->to = to;
  return cd;
}

int iconv_close(iconv_t cd) {
  free(cd);
  return 0;
}

/* Turns 0x4E2D into 0x2D4E. Swapping is its own inverse, so it serves both reading and writing
   big-endian text. */
static void swap_bytes(wchar_t* text, int count) {
  for (int i = 0; i < count; ++i)
    text[i] = (wchar_t)(((text[i] & 0xff) << 8) | (text[i] >> 8 & 0xff));
}

/* The UTF-16 form of the input in a malloc'd buffer; NULL with errno set. */
static wchar_t* to_wide(unsigned code_page, const char* in, int size, int* count) {
  if (code_page == kUtf16Le || code_page == kUtf16Be) {
    /* An odd length would leave half a UTF-16 unit at the end. */
    if (size % 2 != 0) {
      errno = EINVAL;
      return NULL;
    }
    *count = size / 2;
  } else {
    *count =
        size == 0 ? 0 : MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in, size, NULL, 0);
    /* A count of 0 means failure only for non-empty input; the flag makes malformed bytes fail
       instead of being replaced. */
    if (size != 0 && *count == 0) {
      errno = EILSEQ;
      return NULL;
    }
  }
  /* The extra unit keeps the size above zero, since malloc(0) may return NULL and empty input
     would look like lack of memory. */
  wchar_t* wide = malloc(sizeof(wchar_t) * (size_t)(*count + 1));
  if (wide == NULL) {
    errno = ENOMEM;
    return NULL;
  }
  if (code_page == kUtf16Le || code_page == kUtf16Be) {
    memcpy(wide, in, (size_t)size);
    if (code_page == kUtf16Be) swap_bytes(wide, *count);
  } else if (*count != 0) {
    MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in, size, wide, *count);
  }
  return wide;
}

/* Bytes of the target encoding for `wide`; writes them when `out` is not
   NULL. -1 when some character has no form there. */
static int from_wide(unsigned code_page, const wchar_t* wide, int count, char* out, int size) {
  /* Empty text must leave here, because a result of 0 from the system call means failure below. */
  if (count == 0) return 0;
  if (code_page == kUtf16Le || code_page == kUtf16Be) {
    if (out != NULL) {
      memcpy(out, wide, sizeof(wchar_t) * (size_t)count);
      if (code_page == kUtf16Be) swap_bytes((wchar_t*)out, count);
    }
    return count * 2;
  }
  BOOL lossy = FALSE;
  int n;
  /* For these two pages the system call accepts neither the best-fit flag nor a used-default
     pointer. They can encode every valid character, so only broken UTF-16 is refused. */
  if (code_page == CP_UTF8 || code_page == kGb18030) {
    n = WideCharToMultiByte(code_page, WC_ERR_INVALID_CHARS, wide, count, out, size, NULL, NULL);
  } else {
    /* Without the flag, a similar-looking character could be substituted without setting lossy. */
    n = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, count, out, size, NULL, &lossy);
  }
  return n == 0 || lossy ? -1 : n;
}

static size_t fail(int error) {
  errno = error;
  return (size_t)-1;
}

size_t iconv(iconv_t handle, char** inbuf, size_t* inbytesleft, char** outbuf,
             size_t* outbytesleft) {
  const struct converter* cd = handle;
  if (inbuf == NULL || *inbuf == NULL) return 0;
  /* The system calls take int lengths, and halving the limit leaves room for one input byte
     becoming two bytes of UTF-16. */
  if (*inbytesleft > INT_MAX / 2) return fail(EINVAL);
  int count = 0;
  wchar_t* wide = to_wide(cd->from, *inbuf, (int)*inbytesleft, &count);
  if (wide == NULL) return (size_t)-1;
  int need = from_wide(cd->to, wide, count, NULL, 0);
  /* The negative case comes first: cast to size_t, -1 would be huge and pass for E2BIG. */
  int error = need < 0 ? EILSEQ : (size_t)need > *outbytesleft ? E2BIG : 0;
  if (error == 0) from_wide(cd->to, wide, count, *outbuf, need);
  free(wide);
  /* errno is set after free, which might otherwise change it. */
  if (error != 0) return fail(error);
  *inbuf += *inbytesleft;
  *inbytesleft = 0;
  *outbuf += need;
  *outbytesleft -= (size_t)need;
  /* iconv returns the number of irreversible conversions, which is 0 here because a lossy one
     fails. */
  return 0;
}
