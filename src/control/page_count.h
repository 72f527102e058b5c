// The page count typed at the prompt, read as Python's int() reads text:
// Unicode white space around it (but not the separators U+001C to U+001F,
// which int() refuses), an optional sign, decimal digits of any
// script with single underscores between digits.
#pragma once

#include <optional>
#include <string_view>

namespace tieba {

// nullopt when the text is not a whole number; counts beyond the range of
// long long saturate.
std::optional<long long> parse_page_count(std::string_view text);

}  // namespace tieba
