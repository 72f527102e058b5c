/*
 * Turns a line of UTF-8 into a mask of ink coverage with FreeType, and blends such a mask into a
 * picture. A Typeface opens its font once and keeps the library, the face and the current size for
 * later calls. Rendering takes two passes: the first loads the glyphs one by one, copies their
 * bitmaps and finds the line's height, the second merges them into the mask. The face has one
 * glyph slot and one size, so a Typeface must not be used by two threads at once.
 */
#include "testing/pictures/text_drawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/utf8.h"

namespace tieba::testing {

namespace {

struct FontFile {
  const char* path;
  const char* package;
  int face_index;  // in the collection
};

FontFile font_file(Font font) {
  if (font == Font::noto_sans_cjk) {
    // The collection's third face is the simplified Chinese one.
    return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "fonts-noto-cjk", 2};
  }
  return {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts-wqy-microhei", 0};
}

// The file as this build opens it: under Wine, the Linux root is drive Z:,
// which a path from the root reaches only while the current folder is on it.
std::string readable_path(const FontFile& file) {
  std::vector<std::string> candidates{file.path};
#ifdef _WIN32
  candidates.push_back(std::string("Z:") + file.path);
#endif
  for (const std::string& path : candidates) {
    // The first candidate that opens wins, so the plain path goes before the one on drive Z:.
    if (std::ifstream(path, std::ios::binary)) return path;
  }
  throw std::runtime_error(std::string("test font missing: ") + file.path + " (install " +
                           file.package + ")");
}

// Chinese punctuation and full-width forms lie outside these ranges, so they get no gap beside
// Latin text.
bool is_han(char32_t c) { return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }

bool is_latin(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// FreeType measures in 64ths of a pixel; adding 32 rounds to the nearest: 100 becomes 132 >> 6 =
// 2.
int pixels(FT_Pos value) { return int((value + 32) >> 6); }

// A glyph's coverage where it lands on the line.
struct Placed {
  // `left` counts from the start of the line, `top` upwards from the baseline to the glyph's first
  // row.
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;
};

}  // namespace

struct Typeface::Handles {
  struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };
  // FT_Done_FreeType also destroys the faces still open, so a face released after its library
  // would be freed twice.
  std::unique_ptr<FT_LibraryRec_, LibraryDone> library;
  std::unique_ptr<FT_FaceRec_, FaceDone> face;  // declared last: done first
  const char* name = "";
  int size = 0;

  void set_size(int pixels_an_em) {
    // The size is remembered only after FreeType accepts it, so a failed call is tried again next
    // time.
    if (size == pixels_an_em) return;
    if (FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(pixels_an_em)) != 0) {
      throw std::runtime_error("FreeType cannot set a size of " + std::to_string(pixels_an_em));
    }
    size = pixels_an_em;
  }

  // Loads and renders the glyph of `c` into the face's slot.
  void load(char32_t c) {
    const FT_UInt index = FT_Get_Char_Index(face.get(), FT_ULong(c));
    // Index 0 is the font's missing-glyph box, which would otherwise be drawn silently in place of
    // the character.
    if (index == 0) {
      throw std::runtime_error(std::string(name) + " has no glyph for U+" +
                               std::to_string(unsigned(c)));
    }
    // FT_LOAD_NO_BITMAP passes over bitmaps embedded in the font, so the outline is rendered to
    // one grey byte a pixel, the layout that render() copies.
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) {
      throw std::runtime_error("FreeType cannot render U+" + std::to_string(unsigned(c)));
    }
  }
};

const char* font_name(Font font) {
  return font == Font::noto_sans_cjk ? "Noto Sans CJK SC" : "WenQuanYi Micro Hei";
}

Typeface::Typeface(Font font) : font_(font), handles_(std::make_unique<Handles>()) {
  const FontFile file = font_file(font);
  const std::string path = readable_path(file);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType cannot start");
  // Owned before the face is opened, so the library is released if opening throws.
  handles_->library.reset(library);
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), file.face_index, &face) != 0) {
    throw std::runtime_error("FreeType cannot read the font " + path);
  }
  handles_->face.reset(face);
  handles_->name = font_name(font);
}

// Defaulted here, where Handles is complete, because unique_ptr needs that to delete it. A
// moved-from Typeface has no handles and may only be destroyed or assigned to.
Typeface::~Typeface() = default;
Typeface::Typeface(Typeface&&) noexcept = default;
Typeface& Typeface::operator=(Typeface&&) noexcept = default;

TextMask Typeface::render(std::string_view text, int size, int cjk_gap) {
  const auto code_points = decode_utf8(text);
  if (!code_points) throw std::runtime_error("text to draw is not UTF-8");
  handles_->set_size(size);
  const FT_Size_Metrics& metrics = handles_->face->size->metrics;
  // FreeType's descender is negative below the baseline, hence the sign change.
  int ascent = pixels(metrics.ascender), descent = pixels(-metrics.descender);
  std::vector<Placed> glyphs;
  int pen = 0;
  for (std::size_t i = 0; i < code_points->size(); ++i) {
    const char32_t c = (*code_points)[i];
    if (i > 0) {
      const char32_t before = (*code_points)[i - 1];
      // The gap is added in both directions: a digit between two Chinese characters gets it twice.
      if ((is_han(before) && is_latin(c)) || (is_latin(before) && is_han(c))) pen += cjk_gap;
    }
    handles_->load(c);
    const FT_GlyphSlot slot = handles_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Placed placed{
        pen + slot->bitmap_left, slot->bitmap_top, int(bitmap.width), int(bitmap.rows), {}};
    placed.coverage.resize(std::size_t(placed.width) * placed.rows);
    for (int y = 0; y < placed.rows; ++y) {
      // Rows in FreeType's buffer may be padded, so the step is the pitch, not the width. The copy
      // is needed because the next load() overwrites the slot.
      const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      std::copy(row, row + placed.width,
                placed.coverage.begin() + std::ptrdiff_t(y) * placed.width);
    }
    // Grows the line for glyphs beyond the font's own metrics. Two texts of one size can thus
    // differ in height; line them up by `ascent`.
    ascent = std::max(ascent, placed.top);
    descent = std::max(descent, placed.rows - placed.top);
    glyphs.push_back(std::move(placed));
    pen += pixels(slot->advance.x);
  }
  TextMask mask;
  // Empty text gives a mask one pixel wide without ink.
  mask.width = std::max(1, pen);
  mask.height = ascent + descent;
  mask.ascent = ascent;
  mask.coverage.assign(std::size_t(mask.width) * mask.height, 0);
  for (const Placed& glyph : glyphs) {
    for (int y = 0; y < glyph.rows; ++y) {
      // With an ascent of 20 and a glyph top of 15, the glyph begins at row 5.
      const int my = ascent - glyph.top + y;
      for (int x = 0; x < glyph.width; ++x) {
        const int mx = glyph.left + x;
        // Cuts ink that hangs out sideways, before the line's start or past its last advance.
        if (mx < 0 || mx >= mask.width || my < 0 || my >= mask.height) continue;
        std::uint8_t& cell = mask.coverage[std::size_t(my) * mask.width + mx];
        // Where neighbouring glyphs overlap the stronger coverage stays; a sum could pass 255.
        cell = std::max(cell, glyph.coverage[std::size_t(y) * glyph.width + x]);
      }
    }
  }
  return mask;
}

int Typeface::width(std::string_view text, int size, int cjk_gap) {
  // Costs a full rendering and throws in the same cases.
  return render(text, size, cjk_gap).width;
}

void draw_text(Picture& picture, const TextMask& text, int x, int y, const Colour& ink) {
  for (int row = 0; row < text.height; ++row) {
    if (y + row < 0 || y + row >= picture.height) continue;
    for (int column = 0; column < text.width; ++column) {
      if (x + column < 0 || x + column >= picture.width) continue;
      const int cover = text.coverage[std::size_t(row) * text.width + column];
      if (cover == 0) continue;
      std::uint8_t* p = at(picture, x + column, y + row);
      for (int c = 0; c < 3; ++c) {
        // Adding 127 rounds to the nearest: 200 under black ink at coverage 128 gives (200 × 127 +
        // 127) / 255 = 100. Coverage 255 gives exactly the ink, which is clamped so that the
        // result fits a byte. Alpha is left alone.
        p[c] = std::uint8_t(
            (p[c] * (255 - cover) + int(std::clamp(ink[c], 0.0, 255.0) + 0.5) * cover + 127) / 255);
      }
    }
  }
}

}  // namespace tieba::testing
