#include "platform/ocr_models.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <tesseract/baseapi.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/errors.h"
#include "platform/utf8.h"

namespace tieba {
namespace {

// A traineddata file begins with the count of its parts and each part's
// 64-bit offset, -1 for a part it lacks; the last part, the version string,
// runs to the end of the file.
constexpr int model_parts = 24;
constexpr int lstm_part = 17;
constexpr int version_part = 23;

std::vector<std::int64_t> part_offsets(const std::vector<char>& model) {
  std::int32_t count = 0;
  if (model.size() < sizeof count) return {};
  std::memcpy(&count, model.data(), sizeof count);
  if (count <= 0 || count > 64 || model.size() < sizeof count + 8u * count) return {};
  std::vector<std::int64_t> offsets(count);
  std::memcpy(offsets.data(), model.data() + sizeof count, 8u * count);
  return offsets;
}

TEST(OcrModelTest, EachModelIsAWholeLstmModelOfItsLanguage) {
  for (std::string_view language : {ocr_chinese, ocr_english}) {
    SCOPED_TRACE(std::string(language));
    std::vector<char> model = ocr_model(language);
    ASSERT_GT(model.size(), 1u << 20);
    std::vector<std::int64_t> offsets = part_offsets(model);
    ASSERT_EQ(offsets.size(), model_parts);
    // Every part present lies after the table and before the end, in order.
    std::int64_t previous = 4 + 8 * model_parts - 1;
    for (std::int64_t offset : offsets) {
      if (offset == -1) continue;
      EXPECT_GT(offset, previous);
      EXPECT_LT(offset, static_cast<std::int64_t>(model.size()));
      previous = offset;
    }
    EXPECT_NE(offsets[lstm_part], -1);
    ASSERT_GT(offsets[version_part], 0);
    std::string version(model.begin() + offsets[version_part], model.end());
    EXPECT_NE(version.find(":" + std::string(language) + ":"), std::string::npos) << version;
  }
}

TEST(OcrModelTest, RefusesALanguageItHasNot) {
  for (std::string_view language : {"chi_tra", "ENG", ""}) {
    EXPECT_THROW(ocr_model(language), Failure) << language;
  }
}

// A line of text in WenQuanYi Micro Hei, black on light grey.
struct GreyLine {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

struct FreeTypeDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

GreyLine draw_line(std::string_view text, int pixel_size) {
  constexpr const char* font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  FT_Library library_handle = nullptr;
  if (FT_Init_FreeType(&library_handle) != 0) throw Failure("FreeType did not start");
  std::unique_ptr<FT_LibraryRec_, FreeTypeDone> library(library_handle);
  FT_Face face_handle = nullptr;
  if (FT_New_Face(library.get(), font, 0, &face_handle) != 0) {
    throw Failure(std::string("no font ") + font + " (fonts-wqy-microhei)");
  }
  std::unique_ptr<FT_FaceRec_, FaceDone> face(face_handle);
  FT_Set_Pixel_Sizes(face.get(), 0, pixel_size);
  std::vector<char32_t> characters = decode_utf8(text).value();

  int advance = 0;
  for (char32_t c : characters) {
    if (FT_Load_Char(face.get(), c, FT_LOAD_DEFAULT) != 0) throw Failure("no glyph");
    advance += static_cast<int>(face->glyph->advance.x >> 6);
  }
  GreyLine line;
  const int margin = pixel_size / 2;
  line.width = advance + 2 * margin;
  line.height = 2 * pixel_size;
  line.pixels.assign(static_cast<std::size_t>(line.width) * line.height, 220);
  const int baseline = margin + pixel_size * 9 / 10;
  int pen = margin;
  for (char32_t c : characters) {
    FT_Load_Char(face.get(), c, FT_LOAD_RENDER);
    const FT_GlyphSlot glyph = face->glyph;
    for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
      for (unsigned column = 0; column < glyph->bitmap.width; ++column) {
        int x = pen + glyph->bitmap_left + static_cast<int>(column);
        int y = baseline - glyph->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= line.width || y >= line.height) continue;
        unsigned ink = glyph->bitmap.buffer[row * glyph->bitmap.pitch + column];
        unsigned char& pixel = line.pixels[static_cast<std::size_t>(y) * line.width + x];
        pixel = static_cast<unsigned char>(pixel - pixel * ink / 255);
      }
    }
    pen += static_cast<int>(glyph->advance.x >> 6);
  }
  return line;
}

// The model files as Tesseract asks for them, "embedded/<language>.traineddata",
// each name recorded.
std::vector<std::string> files_asked;

bool read_model(const char* filename, std::vector<char>* data) {
  std::string_view name(filename);
  files_asked.emplace_back(name);
  constexpr std::string_view folder = "embedded/";
  constexpr std::string_view suffix = ".traineddata";
  if (!name.starts_with(folder) || !name.ends_with(suffix)) return false;
  name = name.substr(folder.size(), name.size() - folder.size() - suffix.size());
  try {
    *data = ocr_model(name);
  } catch (const Failure&) {
    return false;
  }
  return true;
}

std::string without_blanks(const char* text) {
  std::string kept;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != ' ' && *c != '\n') kept += *c;
  }
  return kept;
}

TEST(OcrModelTest, TesseractInitialisedFromThemReadsChineseAndEnglish) {
  files_asked.clear();
  tesseract::TessBaseAPI api;
  ASSERT_EQ(api.Init("embedded", 0, "chi_sim+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr,
                     nullptr, false, read_model),
            0);
  EXPECT_EQ(files_asked, (std::vector<std::string>{"embedded/chi_sim.traineddata",
                                                   "embedded/eng.traineddata"}));
  std::vector<std::string> loaded;
  api.GetLoadedLanguagesAsVector(&loaded);
  EXPECT_EQ(loaded, (std::vector<std::string>{"chi_sim", "eng"}));

  api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  for (std::string_view text : {"该二维码7天内有效", "Valid until 1/22 and will update upon joining"}) {
    GreyLine line = draw_line(text, 32);
    api.SetImage(line.pixels.data(), line.width, line.height, 1, line.width);
    api.SetSourceResolution(300);
    std::unique_ptr<char[]> read(api.GetUTF8Text());
    ASSERT_NE(read, nullptr);
    std::string expected;
    for (char c : text) {
      if (c != ' ') expected += c;
    }
    EXPECT_EQ(without_blanks(read.get()), expected);
  }
}

}  // namespace
}  // namespace tieba
