// Conversion of a page's character set to UTF-8, one piece at a time: the
// part each platform supplies to page text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tieba {

class CharsetDecoder {
 public:
  // nullptr when the system cannot convert from `charset`, a name such as
  // "GBK" or "iso-8859-1" (letters, digits and "-_.:" only).
  static std::unique_ptr<CharsetDecoder> open(const std::string& charset);

  virtual ~CharsetDecoder() = default;

  // Appends the UTF-8 form of the longest start of `in` that converts and
  // returns its length: it stops before a sequence that is not valid or is
  // cut off by the end of `in`. Its cost grows with the length returned, not
  // with the rest of `in`.
  virtual std::size_t convert_prefix(std::string_view in, std::string& out) = 0;

  // Back to the initial shift state, after a byte was passed over.
  virtual void reset() = 0;
};

}  // namespace tieba
