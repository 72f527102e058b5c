#include "platform/browser.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tieba {
namespace {

bool starts_with_ignoring_case(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
           // Lowers the text's side alone, so `prefix` must be lower case; tolower needs the cast
           // for bytes above 127.
           return p == std::tolower(static_cast<unsigned char>(c));
         });
}

}  // namespace

bool is_web_address(const std::string& url) {
  return starts_with_ignoring_case(url, "http://") || starts_with_ignoring_case(url, "https://");
}

}  // namespace tieba
