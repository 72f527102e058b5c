// Real text for the test pictures: UTF-8 lines in a CJK font from the
// system's font packages (fonts-wqy-microhei, fonts-noto-cjk), rasterised
// anti-aliased by FreeType and laid onto a Picture in any colour. The font
// files are read when a Typeface is made, at test run time; FreeType's
// rasteriser is integer arithmetic, so the same text gives the same pixels in
// every build that has the same FreeType and fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/pictures/picture_effects.h"
#include "testing/pictures/pictures.h"

namespace tieba::testing {

enum class Font {
  wqy_microhei,   // WenQuanYi Micro Hei, fonts-wqy-microhei
  noto_sans_cjk,  // Noto Sans CJK SC, fonts-noto-cjk
};
inline constexpr int font_count = 2;
const char* font_name(Font font);

// One line of text as coverage, 0 (no ink) to 255, row by row; the
// baseline lies `ascent` rows from the top.
struct TextMask {
  int width = 0;
  int height = 0;
  int ascent = 0;
  std::vector<std::uint8_t> coverage;
};

class Typeface {
 public:
  // Throws std::runtime_error naming the file and its package when the
  // font is not installed.
  explicit Typeface(Font font);
  ~Typeface();
  Typeface(Typeface&&) noexcept;
  Typeface& operator=(Typeface&&) noexcept;

  Font font() const { return font_; }
  // The line at `size` pixels an em. `cjk_gap` pixels are added wherever a
  // Chinese character meets a Latin letter or digit, as an iPhone spaces
  // them. Throws std::runtime_error for a character the font has no glyph for.
  TextMask render(std::string_view text, int size, int cjk_gap = 0);
  // The advance of the line, as render() lays it out.
  int width(std::string_view text, int size, int cjk_gap = 0);

 private:
  struct Handles;
  Font font_;
  std::unique_ptr<Handles> handles_;
};

// The mask with its top left corner at (x, y): each pixel moves towards
// `ink` by the coverage. What falls outside the picture is left out.
void draw_text(Picture& picture, const TextMask& text, int x, int y, const Colour& ink);

}  // namespace tieba::testing
