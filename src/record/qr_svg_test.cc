/*
 * Checks that drawn codes read back as their texts, and that the SVG and the threaded drawing keep
 * their layout and order. For reading, the modules are enlarged into a grey image in memory and
 * given to ZXing's reader, and in the first test to scan_symbols as well. The SVG itself is
 * compared as text and not rendered.
 */
#include "record/qr_svg.h"

#include <gtest/gtest.h>

#include <algorithm>

// Must come before the ZXing header, which then has text() return UTF-8 in a std::string, as the
// comparisons below need.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "screen/scan.h"

namespace tieba {
namespace {

// The modules at `pixels` a module, with the quiet zone.
GreyImage raster(const QrModules& modules, int pixels) {
  const int side = (modules.size + 2 * quiet_modules) * pixels;
  // Starts all white, so only dark modules are written and the quiet zone needs no drawing.
  GreyImage image{side, side, std::vector<std::uint8_t>(std::size_t(side) * side, 255)};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // At 4 pixels a module, x from 0 to 15 gives mx from -4 to -1, the quiet zone, and x = 16
      // gives the first module.
      const int mx = x / pixels - quiet_modules, my = y / pixels - quiet_modules;
      if (mx >= 0 && my >= 0 && mx < modules.size && my < modules.size &&
          modules.dark[std::size_t(my) * modules.size + mx]) {
        image.pixels[std::size_t(y) * side + x] = 0;
      }
    }
  }
  return image;
}

ZXing::Result zxing_reading(const GreyImage& image) {
  // The view only points at the pixels, so `image` must outlive it.
  const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                              ZXing::ImageFormat::Lum);
  return ZXing::ReadBarcode(view);
}

TEST(QrModules, ReadersGiveBackTheTextAtLevelM) {
  // Besides links there are Chinese text, an emoji, markup, and texts of only capitals or digits,
  // which QR codes also have denser modes for.
  for (const std::string& text : std::vector<std::string>{
           "https://weixin.qq.com/g/AwYAAHxx-Hb9", "扫码进群, https://weixin.qq.com/g/AwYAAPq3-x",
           "🙂 福利群 https://weixin.qq.com/g/AwYAAEm0ji", "\"><script>alert(1)</script>",
           "HTTPS://WEIXIN.QQ.COM/G/ABC", "1234567890", std::string(1000, 'x')}) {
    SCOPED_TRACE(text.substr(0, 60));
    const std::optional<QrModules> modules = qr_modules(text);
    ASSERT_TRUE(modules);
    const GreyImage image = raster(*modules, 4);
    EXPECT_EQ(scan_symbols(image), std::vector<std::string>{text});
    const ZXing::Result read = zxing_reading(image);
    EXPECT_EQ(read.text(), text);
    EXPECT_EQ(read.ecLevel(), "M");
    EXPECT_EQ(std::string(read.bytes().begin(), read.bytes().end()), text);
    // The marker is expected exactly when the text has a byte of 0x80 or more.
    EXPECT_EQ(read.hasECI(), !std::all_of(text.begin(), text.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
              }));
  }
}

// A text that a hand edit or another encoding left with bytes that are not
// UTF-8: the drawing holds those bytes, not a text with them left out.
TEST(QrModules, BytesThatAreNotUtf8AreDrawnAsTheyAre) {
  for (const std::string& text : std::vector<std::string>{
           "https://weixin.qq.com/g/AwYA\xFF\xFEx", "\xE6\x89 https://weixin.qq.com/g/AwYAAPq3",
           "\xC0\xBC\xED\xA0\x80\x9B", "\xBD\xF8\xC8\xBA https://weixin.qq.com/g/AwYAAGbk"}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::optional<QrModules> modules = qr_modules(text);
    ASSERT_TRUE(modules);
    const ZXing::Result read = zxing_reading(raster(*modules, 4));
    ASSERT_TRUE(read.isValid());
    // Compares bytes and not text(), as these bytes form no valid UTF-8 text.
    EXPECT_EQ(std::string(read.bytes().begin(), read.bytes().end()), text);
    EXPECT_FALSE(read.hasECI()) << "no character set marker";
  }
}

// In both cases the writer throws, which qr_modules turns into nullopt.
TEST(QrModules, NothingIsDrawnForTextNoCodeHolds) {
  EXPECT_FALSE(qr_modules(""));
  EXPECT_FALSE(qr_modules(std::string(3000, 'x')));  // level M holds 2331 bytes
}

TEST(QrSvg, ModulesAreWholePixelsWithTheQuietZone) {
  const QrModules modules = *qr_modules("https://weixin.qq.com/g/AwYAAHxx-Hb9");
  // The numbers below rest on this size: 264 / 37 is 7 whole pixels a module, and 7 * 37 is 259.
  ASSERT_EQ(modules.size, 29);  // 37 with the quiet zone
  const std::string svg = qr_svg(modules, 264);
  EXPECT_EQ(svg.rfind("<svg viewBox=\"0 0 37 37\" width=\"259\" height=\"259\"", 0), 0u) << svg;
  EXPECT_NE(svg.find("<rect width=\"37\" height=\"37\" fill=\"#fff\"/>"), std::string::npos);
  // The top left finder pattern: seven dark modules from the quiet zone's edge.
  EXPECT_NE(svg.find("d=\"M4 4h7v1h-7z"), std::string::npos) << svg;
  EXPECT_NE(qr_svg(modules, 10).find("width=\"74\""), std::string::npos)
      << "two pixels a module at least";
}

// Enough texts for helper threads, and one that cannot be drawn among them.
TEST(QrDrawings, EachTextGetsItsOwnDrawingInOrder) {
  std::vector<std::string> texts;
  // 48 texts allow 48 / 16 + 1 = 4 workers where the hardware has as many threads.
  for (int i = 0; i < 48; ++i)
    texts.push_back("https://weixin.qq.com/g/AwYAAHxx-" + std::to_string(i));
  // Too long for a code, and placed amid the others so that a lost place would shift the drawings
  // after it.
  texts[17] = std::string(3000, 'x');
  std::vector<const std::string*> asked;
  // The pointers lead into `texts`, which must not grow or change from here on.
  for (const std::string& text : texts) asked.push_back(&text);
  const std::vector<std::string> drawn = qr_drawings(asked, 264);
  ASSERT_EQ(drawn.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::optional<QrModules> modules = qr_modules(texts[i]);
    EXPECT_EQ(drawn[i], modules ? qr_svg(*modules, 264) : "") << i;
  }
  EXPECT_EQ(drawn[17], "");
}

}  // namespace
}  // namespace tieba
