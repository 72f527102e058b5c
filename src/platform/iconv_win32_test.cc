/*
 * Checks the converter through its public calls, with byte strings whose results are known. A
 * helper opens a handle, converts one string in one call, closes the handle and returns the
 * outcome, so the tests can compare output, errno and unread input. They cover decoding to UTF-8,
 * encoding from it, malformed input, a short output buffer and unknown names.
 */
#include <errno.h>
#include <iconv.h>

#include <string>

#include "gtest/gtest.h"

namespace tieba {
namespace {

struct Result {
  bool ok;
  int error;
  std::string out;
  size_t in_left;
};

Result convert(const char* to, const char* from, const std::string& input, size_t room = 256) {
  iconv_t cd = iconv_open(to, from);
  // A failed open is reported with all the input unread, like a failed conversion.
  if (cd == (iconv_t)-1) return {false, errno, "", input.size()};
  std::string in = input, out(room, '\0');
  char* in_p = in.data();
  char* out_p = out.data();
  size_t in_left = in.size(), out_left = out.size();
  errno = 0;
  bool ok = iconv(cd, &in_p, &in_left, &out_p, &out_left) != (size_t)-1;
  // Saved before iconv_close, which could overwrite errno.
  int error = errno;
  iconv_close(cd);
  // Keeps only the bytes written: with a room of 256 and 250 left, 6 remain.
  out.resize(out.size() - out_left);
  return {ok, ok ? 0 : error, out, in_left};
}

TEST(Iconv, ConvertsTheCharacterSetsZbarAsksFor) {
  // The byte b1 is ą in ISO8859-2 but ± in ISO8859-1, so that row tells the two pages apart. The
  // name utf_16be covers lower case and the underscore.
  struct Case {
    const char* from;
    std::string in;
    std::string utf8;
  } cases[] = {
      {"SJIS", "\x93\xfa\x96\x7b", "日本"},
      {"BIG-5", "\xa4\xa4\xa4\xe5", "中文"},
      {"ISO8859-1", "caf\xe9", "café"},
      {"ISO8859-2", "\xb1", "ą"},
      {"GB18030", "\xd6\xd0\xce\xc4", "中文"},
      {"GB2312", "\xd6\xd0", "中"},
      {"UTF-8", "微信群", "微信群"},
      {"UTF-16LE", std::string("\x2d\x4e\x87\x65", 4), "中文"},
      {"utf_16be", std::string("\x4e\x2d\x65\x87", 4), "中文"},
  };
  for (const Case& c : cases) {
    Result r = convert("UTF-8", c.from, c.in);
    EXPECT_TRUE(r.ok) << c.from;
    EXPECT_EQ(r.out, c.utf8) << c.from;
    EXPECT_EQ(r.in_left, 0u) << c.from;
  }
}

TEST(Iconv, ConvertsFromUtf8AndRefusesWhatTheTargetCannotHold) {
  EXPECT_EQ(convert("SHIFT_JIS", "UTF-8", "日本").out, "\x93\xfa\x96\x7b");
  EXPECT_EQ(convert("ISO-8859-1//TRANSLIT", "UTF-8", "café").out, "caf\xe9");
  // Latin-1 has no form for this character, so the call must fail instead of writing a substitute.
  Result r = convert("ISO-8859-1", "UTF-8", "中");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, EILSEQ);
}

// ZBar tries one character set after another and needs the wrong ones to fail.
TEST(Iconv, MalformedInputFailsAndIsLeftAsItWas) {
  for (const char* from : {"UTF-8", "SJIS", "BIG-5", "GB18030"}) {
    Result r = convert("UTF-8", from, "ok\xff\xfe\xff");
    EXPECT_FALSE(r.ok) << from;
    EXPECT_EQ(r.error, EILSEQ) << from;
    // The valid "ok" at the front is not consumed either: all 5 bytes remain.
    EXPECT_EQ(r.in_left, 5u) << from;
  }
}

TEST(Iconv, OutputThatDoesNotFitFailsWithoutConsumingInput) {
  // The two characters take 3 bytes each in UTF-8. Five bytes would hold the first, yet nothing is
  // consumed, while exactly 6 succeed.
  Result r = convert("UTF-8", "SJIS", "\x93\xfa\x96\x7b", 5);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, E2BIG);
  EXPECT_EQ(r.in_left, 4u);
  EXPECT_EQ(convert("UTF-8", "SJIS", "\x93\xfa\x96\x7b", 6).out, "日本");
}

TEST(Iconv, UnknownNamesAreRefusedAtOpen) {
  // Cleared so that EINVAL can only come from the open below.
  errno = 0;
  EXPECT_EQ(iconv_open("UTF-8", "NO-SUCH-CHARSET"), (iconv_t)-1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(iconv_open("KLINGON", "UTF-8"), (iconv_t)-1);
}

}  // namespace
}  // namespace tieba
