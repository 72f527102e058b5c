// Version numbers as the notice file and the program write them: groups of
// ASCII digits joined by single dots ("1", "1.0", "10.2.3").
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tieba {

class Version {
 public:
  // Spaces and tabs around the text are ignored; nullopt when what is left
  // is not a version ("", "1.", "1..0", "v1.1").
  static std::optional<Version> parse(std::string_view text);

  // Group by group as numbers of any size; a missing group counts as 0, so
  // 1 == 1.0 and 1.0.1 > 1.0.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }

 private:
  std::vector<std::string> groups_;  // digits without leading zeros; "" is 0
};

}  // namespace tieba
