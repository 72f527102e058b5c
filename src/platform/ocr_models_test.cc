/*
 * Checks the models from ocr_model first as bytes, then by use. The table at the head of each
 * model is read to see that its parts lie in order and that its version names the language.
 * Tesseract is then started with read_model as its file reader, so that it gets its data from
 * ocr_model, and has to read back lines that draw_line paints in memory.
 */
#include "platform/ocr_models.h"

#include <tesseract/baseapi.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/errors.h"
#include "testing/pictures/text_drawing.h"

namespace tieba {
namespace {

// A traineddata file begins with the count of its parts and each part's
// 64-bit offset, -1 for a part it lacks; the last part, the version string,
// runs to the end of the file.
constexpr int model_parts = 24;
constexpr int lstm_part = 17;
constexpr int version_part = 23;

// Gives an empty list when the table does not fit in the model, so that the caller's check of the
// count fails before an offset is used.
std::vector<std::int64_t> part_offsets(const std::vector<char>& model) {
  std::int32_t count = 0;
  if (model.size() < sizeof count) return {};
  std::memcpy(&count, model.data(), sizeof count);
  // The sign is tested first, since a negative count would wrap in the unsigned product. With 24
  // parts the table takes 4 + 8 * 24 = 196 bytes, so `previous` starts at 195 in the test below.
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
    // Asserted, not just expected: a -1 here would put the start of the string before the model's
    // first byte.
    ASSERT_GT(offsets[version_part], 0);
    std::string version(model.begin() + offsets[version_part], model.end());
    std::string named = ":";
    named.append(language).append(":");
    EXPECT_NE(version.find(named), std::string::npos) << version;
  }
}

TEST(OcrModelTest, RefusesALanguageItHasNot) {
  for (std::string_view language : {"chi_tra", "ENG", ""}) {
    EXPECT_THROW(ocr_model(language), Failure) << language;
  }
}

// A line of text in WenQuanYi Micro Hei, black on light grey, with a margin.
struct GreyLine {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// The margin is half the type size on each side: at size 32 the picture is 32 pixels wider and
// higher than the mask.
GreyLine draw_line(std::string_view text, int size) {
  testing::TextMask mask = testing::Typeface(testing::Font::wqy_microhei).render(text, size);
  const int margin = size / 2;
  GreyLine line{mask.width + 2 * margin, mask.height + 2 * margin, {}};
  line.pixels.assign(static_cast<std::size_t>(line.width) * line.height, 220);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      unsigned ink = mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
      unsigned char& pixel =
          line.pixels[static_cast<std::size_t>(y + margin) * line.width + x + margin];
      // Darkens the background by the ink's share: coverage 0 leaves 220, 128 gives 220 - 110 =
      // 110, and 255 gives 0.
      pixel = static_cast<unsigned char>(pixel - pixel * ink / 255);
    }
  }
  return line;
}

// The model files as Tesseract asks for them, "embedded/<language>.traineddata",
// each name recorded.
std::vector<std::string> files_asked;

// A plain function, as Tesseract's reader takes no context, hence the global list. The name is
// recorded before it is checked, so refused requests are listed too.
bool read_model(const char* filename, std::vector<char>* data) {
  std::string_view name(filename);
  files_asked.emplace_back(name);
  constexpr std::string_view folder = "embedded/";
  constexpr std::string_view suffix = ".traineddata";
  if (!name.starts_with(folder) || !name.ends_with(suffix)) return false;
  name = name.substr(folder.size(), name.size() - folder.size() - suffix.size());
  // A Failure becomes the reader's false, so that no Failure passes through Tesseract's own code.
  try {
    *data = ocr_model(name);
  } catch (const Failure&) {
    return false;
  }
  return true;
}

// Recognised text ends in a line break and may have spaces between Chinese characters, so blanks
// are left out of the comparison.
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
  EXPECT_EQ(files_asked,
            (std::vector<std::string>{"embedded/chi_sim.traineddata", "embedded/eng.traineddata"}));
  std::vector<std::string> loaded;
  api.GetLoadedLanguagesAsVector(&loaded);
  EXPECT_EQ(loaded, (std::vector<std::string>{"chi_sim", "eng"}));

  api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  for (std::string_view text :
       {"该二维码7天内有效", "Valid until 1/22 and will update upon joining"}) {
    GreyLine line = draw_line(text, 32);
    api.SetImage(line.pixels.data(), line.width, line.height, 1, line.width);
    // Raw pixels carry no resolution, so it is given after each SetImage.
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
