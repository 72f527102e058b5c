// Character sets through the Windows code pages, one character at a time:
// MultiByteToWideChar converts a whole input or fails, and does not say
// where it failed.
#include <iconv.h>  // the Windows build's own, for its code page names
#include <windows.h>

#include <algorithm>

#include "platform/charset_decoder.h"
#include "platform/wide_win32.h"

namespace tieba {
namespace {

class CodePageDecoder : public CharsetDecoder {
 public:
  CodePageDecoder(unsigned code_page, unsigned max_char_size)
      : code_page_(code_page), max_char_size_(max_char_size) {}

  std::size_t convert_prefix(std::string_view in, std::string& out) override {
    wide_.clear();
    std::size_t done = 0;
    while (done < in.size()) {
      std::size_t length = take_character(in.substr(done));
      if (length == 0) break;
      done += length;
    }
    out += narrow(wide_);
    return done;
  }

  void reset() override {}  // the code pages have no shift state

 private:
  // Appends the UTF-16 of the character that `in` begins with and returns its
  // length in bytes; 0 when `in` begins with no valid character. A lead byte
  // of a double-byte code page never stands alone (the system may turn a
  // lone one into a default character rather than fail).
  std::size_t take_character(std::string_view in) {
    const auto first = static_cast<BYTE>(in.front());
    const std::size_t shortest = IsDBCSLeadByteEx(code_page_, first) ? 2 : 1;
    const std::size_t longest = std::min<std::size_t>(in.size(), max_char_size_);
    for (std::size_t length = shortest; length <= longest; ++length) {
      wchar_t units[2];
      int count = MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, in.data(),
                                      static_cast<int>(length), units, 2);
      if (count > 0) {
        wide_.append(units, static_cast<std::size_t>(count));
        return length;
      }
    }
    return 0;
  }

  unsigned code_page_;
  unsigned max_char_size_;
  std::wstring wide_;
};

}  // namespace

std::unique_ptr<CharsetDecoder> CharsetDecoder::open(const std::string& charset) {
  const unsigned code_page = iconv_win32_code_page(charset.c_str());
  const bool utf16 = code_page == 1200 || code_page == 1201;
  CPINFO info;
  if (code_page == 0 || utf16 || !GetCPInfo(code_page, &info)) return nullptr;
  // Some multi-byte code pages state 2 and have longer characters (EUC-JP).
  const unsigned max_char_size = info.MaxCharSize > 1 ? 4 : 1;
  return std::make_unique<CodePageDecoder>(code_page, max_char_size);
}

}  // namespace tieba
