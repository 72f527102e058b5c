// Page text. The input's first line, in lower case as the HTTP client hands
// it on, is the declared charset; the rest is the body. Where the answer is
// cheap to know it is checked: UTF-8 and ASCII bodies pass unchanged, Latin-1
// becomes the same code points in UTF-8, and ASCII text in the Chinese,
// Japanese and Korean multi-byte sets (which are ASCII-compatible) stays as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "testing/fuzz_seeds.h"

namespace {

namespace t = tieba::testing;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (name == n) return true;
  }
  return false;
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string latin1_to_utf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

t::Seeds make_seeds() {
  const std::string gbk = "\xc4\xe3\xff\xba\xc3\xc4";  // 你, a stray byte, 好, a cut-off one
  const std::string html = "<div class=\"tail-info\">2026-12-15</div>";
  static constexpr char utf16[] = "utf-16le\n<\0d\0i\0v\0>\0`O}Y\0\xd8";  // and a lone surrogate
  t::Seeds seeds = {
      {"utf-8", "utf-8\n\xe4\xbd\xa0\xe5\xa5\xbd " + html},
      {"none", "\n" + html},
      {"gbk", "gbk\n" + gbk + html},
      {"gb2312", "gb2312\n" + html + gbk},
      {"latin1", "iso-8859-1\ncaf\xe9 " + html},
      {"utf-16", std::string(utf16, sizeof utf16 - 1)},
      {"utf-7", "utf-7\n+ZeVnLA- " + html},
      {"iso-2022-jp", "iso-2022-jp\n\x1b$B$3$s\x1b(B " + html},
      // Shift out to GB 2312 (or CNS 11643 plane 1, or KS C 5601), then back in.
      {"iso-2022-cn", "iso-2022-cn\n\x1b$)A\x0e\x44\x63\x3a\x43\x0f " + html},
      {"iso-2022-cn-ext", "iso-2022-cn-ext\n\x1b$)G\x0e\x44\x63\x0f\x1b$)A\x0e\x3a\x43\x0f"},
      {"iso-2022-kr", "iso-2022-kr\n\x1b$)C\x0e\x3e\x48\x0f " + html},
  };
  for (const char* name : {"gb18030", "big5", "big5-hkscs", "euc-jp", "shift_jis", "euc-kr",
                           "windows-1252", "koi8-r", "utf-32", "tscii", "x-gbk"}) {
    seeds.push_back({name, std::string(name) + "\n" + html + gbk});
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string charset = lower(input.substr(0, line_end));
  const std::string body(input.substr(line_end + 1));
  const std::string text = tieba::page_text({200, body, charset});

  if (one_of(charset, {"", "utf-8", "utf8", "us-ascii", "ascii"})) check(text == body);
  if (one_of(charset, {"iso-8859-1", "latin1", "l1"})) check(text == latin1_to_utf8(body));
  if (one_of(charset, {"gbk", "gb2312", "x-gbk", "gb18030", "big5", "euc-jp", "euc-kr"}) &&
      is_ascii(body)) {
    check(text == body);
  }
  if (body.empty()) check(text.empty());
  return 0;
}
