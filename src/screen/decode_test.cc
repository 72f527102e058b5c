/*
 * Encodes known pictures in each format, decodes them with decode_grey and compares the pixels,
 * the raster's size, the codes that a scan finds or the text of the Failure. Bodies that must be
 * refused are cut short, made flat so that they stay small, or have header fields patched to claim
 * more than they hold. Refusals are told apart by a piece of their message, so rewording a message
 * in the decoders means changing it here too. ShrinkingRaster and check_picture_size are also
 * called directly, with sizes and values worked out by hand.
 */
#include "screen/decode.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "screen/decoders.h"
#include "screen/scan.h"
#include "testing/pictures/pictures.h"

namespace tieba {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Picture;

constexpr char invite[] = "https://weixin.qq.com/g/A1b2C3d4E5f6G7h8";

// The body is a function, not a string, so that a picture is encoded when its turn in the loop
// comes.
struct Encoded {
  const char* name;
  std::function<std::string()> body;
};

// Every format and variant the decoders read, each carrying one code.
std::vector<Encoded> coded_pictures() {
  const Picture opaque = testing::qr_picture({invite});
  const Picture clear = testing::transparent_qr_picture(invite);
  // The lambdas copy the two pictures, because they are called after this function has returned
  // and its locals are gone.
  return {
      {"jpeg q75", [=] { return testing::encode_jpeg(opaque, 75); }},
      {"progressive jpeg", [=] { return testing::encode_jpeg(opaque, 75, true); }},
      {"png", [=] { return testing::encode_png(opaque, false); }},
      {"png on transparency", [=] { return testing::encode_png(clear, true); }},
      {"gif", [=] { return testing::encode_gif(opaque); }},
      {"interlaced gif", [=] { return testing::encode_gif(opaque, true); }},
      {"gif on transparency", [=] { return testing::encode_gif(clear); }},
      {"lossy webp", [=] { return testing::encode_webp(opaque, false); }},
      {"lossless webp on transparency", [=] { return testing::encode_webp(clear, true); }},
      {"8-bit bmp", [=] { return testing::encode_bmp(opaque, 8); }},
      {"24-bit bmp", [=] { return testing::encode_bmp(opaque, 24); }},
      {"top-down 24-bit bmp", [=] { return testing::encode_bmp(opaque, 24, true); }},
      {"32-bit bmp on transparency", [=] { return testing::encode_bmp(clear, 32); }},
  };
}

TEST(DecodeGreyTest, EveryFormatDecodesAndItsCodeIsFound) {
  for (const Encoded& picture : coded_pictures()) {
    SCOPED_TRACE(picture.name);
    const GreyImage grey = decode_grey(picture.body());
    EXPECT_GT(grey.width, 0);
    EXPECT_EQ(grey.pixels.size(), std::size_t(grey.width) * grey.height);
    // Lossy formats have no exact pixels to compare, so the proof is that the scan finds this one
    // code and nothing else.
    EXPECT_THAT(scan_symbols(grey), ElementsAre(invite));
  }
}

// Pillow's "L" weights, written out independently of the decoder's form.
int expected_grey(int r, int g, int b, int a) {
  const double luma = (299.0 * r + 587.0 * g + 114.0 * b) / 1000.0;
  // The alpha blends the luma with white, and 0.5 rounds to the nearest grey. Red at alpha 64
  // gives 76.245 * 64 / 255 + 191 = 210.136, hence 210.
  return static_cast<int>(luma * a / 255.0 + 255.0 * (255 - a) / 255.0 + 0.5);
}

struct Colour {
  int r, g, b, a;
};

// Colours that tell the channels apart, on a picture that is not square, so
// that swapped channels, flipped rows and ignored alpha all show.
Picture colour_chart(const std::vector<Colour>& colours) {
  Picture chart = testing::blank_picture(3, 2);
  // Colour i goes to column i % 3 and row i / 3, the same row-by-row order in which expect_chart
  // reads the decoded pixels.
  for (int i = 0; i < 6; ++i) {
    const Colour& c = colours[i];
    testing::set_pixel(chart, i % 3, i / 3, c.r, c.g, c.b, c.a);
  }
  return chart;
}

void expect_chart(const GreyImage& grey, const std::vector<Colour>& colours, int tolerance) {
  // The size is asserted, not just expected, because the loop below indexes six pixels. A failed
  // assertion leaves this helper alone; the calling test goes on to its next chart.
  ASSERT_EQ(grey.width, 3);
  ASSERT_EQ(grey.height, 2);
  for (int i = 0; i < 6; ++i) {
    const Colour& c = colours[i];
    EXPECT_NEAR(grey.pixels[i], expected_grey(c.r, c.g, c.b, c.a), tolerance) << "pixel " << i;
  }
}

TEST(DecodeGreyTest, LosslessFormatsGiveTheLumaLaidOnWhite) {
  const std::vector<Colour> opaque = {{255, 0, 0, 255},  {0, 255, 0, 255},   {0, 0, 255, 255},
                                      {10, 20, 30, 255}, {250, 240, 5, 255}, {128, 128, 128, 255}};
  // Invisible black must come out as 255, and nearly invisible grey (90 at alpha 1) as 254. Opaque
  // blue among them shows that alpha is taken pixel by pixel.
  const std::vector<Colour> alpha = {{0, 0, 0, 0},     {0, 0, 0, 128},   {255, 0, 0, 64},
                                     {0, 0, 255, 255}, {0, 200, 0, 200}, {90, 90, 90, 1}};
  const Picture plain = colour_chart(opaque), seen_through = colour_chart(alpha);
  expect_chart(decode_grey(testing::encode_png(plain, false)), opaque, 1);
  expect_chart(decode_grey(testing::encode_png(seen_through, true)), alpha, 1);
  expect_chart(decode_grey(testing::encode_webp(seen_through, true)), alpha, 1);
  expect_chart(decode_grey(testing::encode_bmp(plain, 24)), opaque, 1);
  // The same chart as in the line before but with its rows stored from the top, so a decoder that
  // ignored the row order would fail one of the two.
  expect_chart(decode_grey(testing::encode_bmp(plain, 24, true)), opaque, 1);
  expect_chart(decode_grey(testing::encode_bmp(seen_through, 32)), alpha, 1);
}

TEST(DecodeGreyTest, GifUsesItsPaletteAndTransparentIndex) {
  // The encoder keeps 255 greys; the transparent index reads as white
  // although its palette colour is black.
  Picture chart = testing::blank_picture(2, 1);
  testing::set_pixel(chart, 0, 0, 0, 0, 0, 0);
  testing::set_pixel(chart, 1, 0, 200, 100, 50, 255);
  const GreyImage grey = decode_grey(testing::encode_gif(chart));
  // No tolerance here: 200, 100, 50 has a luma of 124.2, and both the palette entry and the
  // expected value must come to 124.
  EXPECT_THAT(grey.pixels, ElementsAre(255, expected_grey(200, 100, 50, 255)));
}

TEST(DecodeGreyTest, JpegDecodesStraightToGrey) {
  Picture flat = testing::blank_picture(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) testing::set_pixel(flat, x, y, 200, 30, 90);
  }
  const GreyImage grey = decode_grey(testing::encode_jpeg(flat, 95));
  ASSERT_EQ(grey.pixels.size(), 256u);
  // The luma is 87.67, so 88 is expected; the margin of 3 allows for the losses of the
  // compression.
  for (std::uint8_t p : grey.pixels) EXPECT_NEAR(p, expected_grey(200, 30, 90, 255), 3);
}

std::string cut(const std::string& body, double fraction) {
  return body.substr(0, static_cast<std::size_t>(body.size() * fraction));
}

TEST(DecodeGreyTest, WhatIsNotACompletePictureFails) {
  const Picture picture = testing::qr_picture({invite});
  const std::string jpeg = testing::encode_jpeg(picture);
  // The JPEG that lacks its last four bytes has lost its two-byte end marker and the last two
  // bytes before it. libjpeg merely warns about that and fills in the rest, so this case depends
  // on on_message in decode_jpeg.cc treating the warning as an error.
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"empty body", ""},
      {"html error page", "<html><head><title>404 Not Found</title></head><body></body></html>"},
      {"jpeg cut short", cut(jpeg, 0.6)},
      {"jpeg missing the end of its last scan", jpeg.substr(0, jpeg.size() - 4)},
      {"progressive jpeg cut short", cut(testing::encode_jpeg(picture, 75, true), 0.8)},
      {"png cut short", cut(testing::encode_png(picture, false), 0.7)},
      {"gif cut short", cut(testing::encode_gif(picture), 0.7)},
      {"webp cut short", cut(testing::encode_webp(picture, false), 0.7)},
      {"bmp cut short", cut(testing::encode_bmp(picture, 24), 0.7)},
      {"gif signature only", "GIF89a"},
      {"jpeg signature only", "\xFF\xD8\xFF"},
      {"bmp signature only", "BM"},
  };
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    EXPECT_THROW(decode_grey(body), Failure);
  }
}

TEST(DecodeGreyTest, HarmlessJpegWarningsStillDecode) {
  // Stray bytes between two markers only earn a warning from the library.
  std::string jpeg = testing::encode_jpeg(testing::qr_picture({invite}));
  const std::size_t sos = jpeg.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  // The length is given because the inserted bytes begin with a zero, which would end a plain C
  // string at once. They stand just before the start-of-scan marker, where the library skips them
  // while looking for the next marker.
  jpeg.insert(sos, "\x00\x01\x02", 3);
  EXPECT_THAT(scan_symbols(decode_grey(jpeg)), ElementsAre(invite));
}

// Overwrites bytes already in the body, most significant first, so at + bytes must not pass its
// end. 20000 in two bytes becomes 4E 20.
void put_be(std::string& body, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) body[at + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
}

// As put_be, but least significant byte first: 2800 in two bytes becomes F0 0A.
void put_le(std::string& body, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) body[at + i] = static_cast<char>(value >> (8 * i));
}

// Small real pictures whose headers claim more pixels than are allowed.
std::vector<std::pair<const char*, std::string>> oversized_headers() {
  const Picture small = testing::blank_picture(8, 8, 90);
  std::string jpeg = testing::encode_jpeg(small);
  const std::size_t sof = jpeg.find("\xFF\xC0");
  // After the marker come two bytes of length and one of precision, so the height is at 5 and the
  // width at 7. 20000² is 400 million pixels, above max_picture_pixels.
  put_be(jpeg, sof + 5, 20000, 2);
  put_be(jpeg, sof + 7, 20000, 2);
  std::string png = testing::encode_png(small, false);
  put_be(png, 16, 13380, 4);
  put_be(png, 20, 13380, 4);
  // The checksum covers the chunk's type and its 13 data bytes, 17 from offset 12. Without a new
  // one, libpng would reject the header as corrupt and the size check would not be reached.
  put_be(png, 29, crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17), 4);
  std::string gif = testing::encode_gif(small);
  // These two fields are the logical screen, 65535 × 2800 or 183498000 pixels; the frame itself
  // stays 8 × 8. So it is check_picture_size that refuses the GIF, not the check of the frame.
  put_le(gif, 6, 65535, 2);
  put_le(gif, 8, 2800, 2);
  std::string webp = testing::encode_webp(small, true);
  put_le(webp, 21, 0x0FFFFFFF, 4);  // VP8L: width and height 16384, no alpha
  std::string bmp = testing::encode_bmp(small, 24);
  // Width and height follow each other in the header from offset 18; 100000 × 2000 is 200 million
  // pixels.
  put_le(bmp, 18, 100000, 4);
  put_le(bmp, 22, 2000, 4);
  return {{"jpeg", jpeg}, {"png", png}, {"gif", gif}, {"webp", webp}, {"bmp", bmp}};
}

TEST(DecodeGreyTest, HeadersClaimingTooManyPixelsAreRefused) {
  for (const auto& [name, body] : oversized_headers()) {
    SCOPED_TRACE(name);
    try {
      decode_grey(body);
      ADD_FAILURE() << "decoded";
    } catch (const Failure& failure) {
      // The text is checked because the patched bodies are also broken pictures: a Failure about
      // damaged data would mean that the size was not looked at first.
      EXPECT_THAT(failure.what(), HasSubstr("像素过多"));
    }
  }
}

// Failure's text, or "" when the body decodes.
std::string refusal(const std::string& body) {
  // Just Failure is turned into text; another exception passes through and fails the test that
  // called.
  try {
    decode_grey(body);
    return "";
  } catch (const Failure& failure) {
    return failure.what();
  }
}

// Pictures of a few bytes to a few hundred kilobytes that once took seconds
// and hundreds of megabytes to screen.
TEST(DecodeBoundsTest, CheapPicturesClaimingManyPixelsAreRefusedFromTheirHeader) {
  // Both sizes lie below max_picture_pixels (178951509 and 169000000 pixels) but about ten times
  // above max_decoded_pixels, so it is the tighter bound for these formats that has to catch them.
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"lossless webp 16383x10923", testing::flat_webp(16383, 10923)},
      {"png 13000x13000", testing::flat_png(13000, 13000)},
  };
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    EXPECT_LT(body.size(), 64u * 1024);
    EXPECT_THAT(refusal(body), HasSubstr("像素过多"));
  }
}

TEST(DecodeBoundsTest, ProgressiveJpegWithItsScanRepeatedIsRefused) {
  // 800 AC scans: too many scans, and at 12000² coefficients beyond the
  // library's memory too.
  EXPECT_THAT(refusal(testing::flat_progressive_jpeg(1024, 1024, 800)), HasSubstr("扫描段过多"));
  // One component of 12000² has 1500² blocks of 64 two-byte coefficients, 288 MB against the 96
  // MiB allowed. The library reserves them before it reads on through the scans, so this message
  // comes before the one about their number.
  EXPECT_THAT(refusal(testing::flat_progressive_jpeg(12000, 12000, 800)), HasSubstr("内存过多"));
  // 500 scans in all are still a picture; 501 are not.
  EXPECT_THAT(refusal(testing::flat_progressive_jpeg(1024, 1024, 500)), HasSubstr("扫描段过多"));
  // The last argument counts the AC scans; with the first scan these are 500, exactly
  // max_jpeg_scans. They cover 500 × 16384 blocks, about 8 million, so the bound on blocks plays
  // no part.
  const GreyImage grey = decode_grey(testing::flat_progressive_jpeg(1024, 1024, 499));
  ASSERT_EQ(grey.pixels.size(), 1024u * 1024);
  EXPECT_TRUE(std::all_of(grey.pixels.begin(), grey.pixels.end(), [](int p) { return p == 128; }));
}

TEST(DecodeBoundsTest, ProgressiveJpegWhoseScansCoverTooManyBlocksIsRefused) {
  // 4000² has 250000 blocks: 300 scans of them are 75 million.
  EXPECT_THAT(refusal(testing::flat_progressive_jpeg(4000, 4000, 300)), HasSubstr("解码量过大"));
  // Eleven scans of 250000 blocks are 2.75 million, far within the bound. In the case above, the
  // refusal comes as scan 201 begins, at 50.25 million blocks, well before the limit of 500 scans.
  EXPECT_EQ(refusal(testing::flat_progressive_jpeg(4000, 4000, 10)), "");
}

// A picture's size and the raster size expected from it. The test of the other formats uses it
// too, with the sizes that raster_size gives.
struct Scaling {
  int width, height;
  int out_width, out_height;  // at the largest n/8 within max_raster_pixels
};

TEST(DecodeBoundsTest, LargeJpegsAreDecodedScaledDownWithinTheRasterBound) {
  // The library rounds scaled sides up: 2049 × 7/8 is 1792.875, hence 1793. Each case fails at the
  // next larger scale, as 3000 × 2000 does at 7/8 with 2625 × 1750 = 4593750 pixels. The last one
  // has 178946000 pixels, just under max_picture_pixels.
  const Scaling cases[] = {
      {2048, 2048, 2048, 2048},    // at the bound: 8/8
      {2049, 2048, 1793, 1792},    // just above: 7/8
      {3000, 2000, 2250, 1500},    // 6/8
      {4000, 3000, 2000, 1500},    // 4/8
      {12000, 12000, 1500, 1500},  // 1/8
      {65500, 2732, 8188, 342},    // the longest side libjpeg takes, at 1/8
  };
  for (const Scaling& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const GreyImage grey = decode_grey(testing::flat_jpeg(c.width, c.height));
    EXPECT_EQ(grey.width, c.out_width);
    EXPECT_EQ(grey.height, c.out_height);
    EXPECT_LE(static_cast<long long>(grey.pixels.size()), max_raster_pixels);
    EXPECT_TRUE(
        std::all_of(grey.pixels.begin(), grey.pixels.end(), [](int p) { return p == 128; }));
  }
}

TEST(DecodeBoundsTest, CodeInALargeJpegIsFoundAfterScaling) {
  // At 4000 × 3000 the scale is 4/8, so the code reaches the scan at half its size.
  const GreyImage grey =
      decode_grey(testing::encode_jpeg(testing::qr_picture({invite}, 4000, 3000), 85));
  EXPECT_EQ(grey.width, 2000);
  EXPECT_EQ(grey.height, 1500);
  EXPECT_THAT(scan_symbols(grey), ElementsAre(invite));
}

struct Bounded {
  const char* name;
  std::function<std::string(int, int)> body;
};

TEST(DecodeBoundsTest, OtherFormatsAreShrunkAboveTheRasterBoundAndRefusedAboveTheBombBound) {
  const auto blank = [](int w, int h) { return testing::blank_picture(w, h, 90); };
  // The GIF and BMP entries hold `blank` by reference, so it has to be declared before this array
  // and live as long.
  const Bounded formats[] = {
      {"png", testing::flat_png},
      {"webp", testing::flat_webp},
      {"gif", [&](int w, int h) { return testing::encode_gif(blank(w, h)); }},
      {"bmp", [&](int w, int h) { return testing::encode_bmp(blank(w, h), 8); }},
  };
  // The largest raster of the picture's shape within 2048², worked out by
  // hand: 4096 × 1400 at 0.85524, 1080 × 6000 at 0.80453.
  const Scaling shrunk[] = {
      {2048, 2048, 2048, 2048}, {2049, 2048, 2048, 2047}, {4096, 1400, 3503, 1197},
      {1080, 6000, 868, 4827},  {4096, 4096, 2048, 2048},
  };
  for (const Bounded& format : formats) {
    SCOPED_TRACE(format.name);
    for (const Scaling& c : shrunk) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
      const GreyImage grey = decode_grey(format.body(c.width, c.height));
      EXPECT_EQ(grey.width, c.out_width);
      EXPECT_EQ(grey.height, c.out_height);
      ASSERT_EQ(grey.pixels.size(), std::size_t(c.out_width) * c.out_height);
      // The raster is compared with its own first pixel, whatever grey the helpers paint. The mean
      // of equal pixels is that same grey, so a block divided by a wrong count would stand out.
      const int flat = grey.pixels[0];
      EXPECT_TRUE(
          std::all_of(grey.pixels.begin(), grey.pixels.end(), [&](int p) { return p == flat; }));
    }
  }
  // Pictures of few bytes at the bound and just above it.
  EXPECT_EQ(decode_grey(testing::flat_png(4096, 4096)).pixels.size(), 2048u * 2048);
  EXPECT_EQ(decode_grey(testing::flat_webp(4096, 4096)).pixels.size(), 2048u * 2048);
  // 65535 × 256 is 16776960 pixels, just within both the pixel and the side bound. The scale is
  // 0.5000038, so the width comes to 32767.75 and is cut to 32767.
  EXPECT_EQ(decode_grey(testing::flat_png(65535, 256)).width, 32767);
  // The first two are one column or one row above 4096². The last two have just 65536 pixels and
  // are refused for their side alone, which may be 65535 at most.
  const std::pair<const char*, std::string> refused[] = {
      {"png 4097x4096", testing::flat_png(4097, 4096)},
      {"webp 4096x4097", testing::flat_webp(4096, 4097)},
      {"png 65536x1", testing::flat_png(65536, 1)},
      {"png 1x65536", testing::flat_png(1, 65536)},
  };
  for (const auto& [name, body] : refused) {
    SCOPED_TRACE(name);
    EXPECT_THAT(refusal(body), HasSubstr("像素过多"));
  }
}

// The signature, a header and an empty first data chunk: what libpng reads
// before the rows.
std::string png_claiming(int width, int height, int depth, int colour) {
  std::string png = "\x89PNG\r\n\x1A\n";
  const auto chunk = [&](const std::string& type, const std::string& data) {
    png += std::string(4, '\0') + type + data + std::string(4, '\0');
    // The chunk is appended with four zero bytes at each end, which are then filled in: the length
    // at its start, the checksum of type and data at its end. The pointer is taken after the
    // append, since growing the string may move its bytes.
    put_be(png, png.size() - data.size() - 12, data.size(), 4);
    const auto* typed = reinterpret_cast<const Bytef*>(png.data() + png.size() - data.size() - 8);
    put_be(png, png.size() - 4, crc32(0, typed, data.size() + 4), 4);
  };
  std::string header(13, '\0');
  put_be(header, 0, width, 4);
  put_be(header, 4, height, 4);
  // The three header bytes after depth and colour type stay zero: the standard compression and
  // filter methods, and no interlacing.
  header[8] = char(depth);
  header[9] = char(colour);
  chunk("IHDR", header);
  chunk("IDAT", "");
  return png;
}

// A small lossy WebP whose VP8 chunk is padded to `bytes`.
std::string lossy_webp_of(std::size_t bytes) {
  std::string webp = testing::encode_webp(testing::qr_picture({invite}), false);
  EXPECT_EQ(webp.substr(12, 4), "VP8 ");
  // The chunk's data start at offset 20, after the RIFF header and the chunk's own name and
  // length. `bytes` must not be less than the real data, or the picture is cut. Both lengths are
  // rewritten to match, the RIFF one leaving out its first 8 bytes.
  webp.resize(20 + bytes, '\0');
  put_le(webp, 4, webp.size() - 8, 4);
  put_le(webp, 16, bytes, 4);
  return webp;
}

TEST(DecodeBoundsTest, PngRowsAndLossyWebpDataAreBoundedByTheirBytes) {
  // 2897 × 2896 at 8 bytes a pixel is 67117696 bytes, and 4096 × 2731 at 6 is 67117056, both just
  // above the 67108864 of max_png_bytes. In pixels both are well within max_decoded_pixels, so the
  // bytes decide.
  const std::pair<const char*, std::string> refused[] = {
      {"16-bit rgba png 2897x2896", png_claiming(2897, 2896, 16, PNG_COLOR_TYPE_RGBA)},
      {"16-bit rgb png 4096x2731", png_claiming(4096, 2731, 16, PNG_COLOR_TYPE_RGB)},
      {"lossy webp above the bound", lossy_webp_of(max_webp_lossy_bytes + 1)},
  };
  for (const auto& [name, body] : refused) {
    SCOPED_TRACE(name);
    EXPECT_THAT(refusal(body), HasSubstr("数据过多"));
  }
  // At the bounds: 8-bit pictures keep the pixel bound alone.
  const std::pair<const char*, std::string> passed[] = {
      {"16-bit rgba png 2896x2896", png_claiming(2896, 2896, 16, PNG_COLOR_TYPE_RGBA)},
      {"16-bit rgb png 4096x2730", png_claiming(4096, 2730, 16, PNG_COLOR_TYPE_RGB)},
      {"8-bit rgba png 4096x4096", png_claiming(4096, 4096, 8, PNG_COLOR_TYPE_RGBA)},
  };
  for (const auto& [name, body] : passed) {
    SCOPED_TRACE(name);
    // These pictures have no pixel data, so they cannot decode. Failing for that reason, and not
    // for being too large, shows that they got past the size checks. The 8-bit one has exactly
    // 67108864 bytes, so the bound is inclusive.
    EXPECT_THAT(refusal(body), AllOf(HasSubstr("PNG 图片无法解码"), Not(HasSubstr("过多"))));
  }
  // This one exceeds both bounds; read_png sets up the raster, and with it checks the pixels,
  // before it checks the bytes.
  EXPECT_THAT(refusal(png_claiming(4097, 4096, 8, PNG_COLOR_TYPE_RGBA)), HasSubstr("像素过多"));
  EXPECT_THAT(scan_symbols(decode_grey(lossy_webp_of(max_webp_lossy_bytes))), ElementsAre(invite));
}

TEST(ShrinkingRasterTest, WithinTheBoundThePixelsAreKeptAsTheyCome) {
  ShrinkingRaster raster(3, 2);
  const std::uint8_t second[] = {4, 5, 6}, first[] = {1, 2, 3};
  // The second row comes first, to show that the place of a row depends on its number and not on
  // the order of the calls.
  raster.add(1, second, 3);
  raster.add(0, first, 3);
  EXPECT_THAT(raster.finish().pixels, ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(ShrinkingRasterTest, EachPixelIsTheMeanOfItsBlockRoundedHalfUp) {
  // 4096² halves exactly: each 2 × 2 block holds v three times and v + 2
  // once, v = (x / 2 + y / 2) % 200; its mean v + 0.5 rounds to v + 1.
  ShrinkingRaster raster(4096, 4096);
  std::vector<std::uint8_t> row(4096);
  for (int y = 4095; y >= 0; --y) {
    for (int x = 0; x < 4096; ++x) row[x] = (x / 2 + y / 2) % 200 + (x % 2 && y % 2 ? 2 : 0);
    raster.add(y, row.data(), 4096);
  }
  const GreyImage grey = raster.finish();
  ASSERT_EQ(grey.width, 2048);
  ASSERT_EQ(grey.height, 2048);
  // Mismatches are counted instead of expected one by one, so that a broken mean gives one failure
  // and not four million.
  int wrong = 0;
  for (int y = 0; y < 2048; ++y) {
    for (int x = 0; x < 2048; ++x) wrong += grey.pixels[y * 2048 + x] != (x + y) % 200 + 1;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ShrinkingRasterTest, PixelsComeInAtEveryStepOfAColumn) {
  // Two passes over the columns of 4096 × 1400, as an interlaced picture
  // brings them: even columns, then odd ones.
  ShrinkingRaster raster(4096, 1400);
  // The rows are all alike, so it makes no difference how many of them fall into a block. A column
  // that takes one even and one odd source column gets the mean of 0 and 200, which is 100; the
  // others keep 0 or 200.
  std::vector<std::uint8_t> even(2048, 0), odd(2048, 200);
  for (int y = 0; y < 1400; ++y) raster.add(y, even.data(), 2048, 0, 2);
  for (int y = 0; y < 1400; ++y) raster.add(y, odd.data(), 2048, 1, 2);
  const GreyImage grey = raster.finish();
  ASSERT_EQ(grey.width, 3503);
  ASSERT_EQ(grey.height, 1197);
  // 593 of the raster's columns take two of the picture's, an even and an
  // odd one, and the other 2910 one of them.
  std::vector<int> seen(256, 0);
  for (std::uint8_t p : grey.pixels) ++seen[p];
  // 4096 source columns on 3503 leave 593 over, and 3503 − 593 = 2910 take a single one.
  EXPECT_EQ(seen[100], 593 * 1197);
  EXPECT_EQ(seen[0] + seen[200], 2910 * 1197);
}

// An interlaced PNG: seven passes, each a smaller picture of its own.
std::string interlaced_png(const Picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  std::vector<png_bytep> rows;
  // libpng wants writable row pointers, so the rows point into a copy, which must keep its place
  // in memory until the picture is written.
  std::vector<std::uint8_t> rgba = picture.rgba;
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(rgba.data() + std::size_t(y) * picture.width * 4);
  // With no error callback given, libpng jumps back here when it fails; the emptied string then
  // makes the ASSERT_FALSE of the calling test fail.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  } else {
    out.clear();
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(DecodeGreyTest, InterlacedPngComesTogetherFromItsPasses) {
  // Odd sizes leave some passes narrow or empty.
  for (const auto& [width, height] : {std::pair{3, 2}, {1, 1}, {9, 5}, {580, 776}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    Picture picture = testing::qr_picture({invite}, width, height);
    // The alpha runs from 255 down to 56 with the pixel's index, so that a pixel put in the wrong
    // place by a pass has the wrong grey. In the 1 × 1 picture, six of the seven passes are empty
    // and read_pass must skip them.
    for (int i = 0; i < width * height; ++i) picture.rgba[4 * i + 3] = 255 - i % 200;
    const std::string body = interlaced_png(picture);
    ASSERT_FALSE(body.empty());
    const GreyImage grey = decode_grey(body);
    ASSERT_EQ(grey.pixels.size(), std::size_t(width) * height);
    for (int i = 0; i < width * height; ++i) {
      const std::uint8_t* p = &picture.rgba[4 * i];
      ASSERT_NEAR(grey.pixels[i], expected_grey(p[0], p[1], p[2], p[3]), 1) << "pixel " << i;
    }
  }
  // Shrunk from its passes as a plain one is from its rows.
  Picture banner = testing::blank_picture(2400, 2000);
  // 2400 × 2000 is 4.8 million pixels, above the raster bound, so both versions are shrunk, by
  // 0.93478 to a width of 2243. The colours change from pixel to pixel, so that one added to the
  // wrong block would alter a mean.
  for (int y = 0; y < 2000; ++y) {
    for (int x = 0; x < 2400; ++x)
      testing::set_pixel(banner, x, y, x % 256, y % 256, 200, 255 - x % 3);
  }
  testing::draw_qr_code(banner, invite, 1700, 900, 5);
  const GreyImage plain = decode_grey(testing::encode_png(banner, true));
  const GreyImage passes = decode_grey(interlaced_png(banner));
  EXPECT_EQ(plain.width, 2243);
  EXPECT_EQ(passes.width, plain.width);
  // The rasters must match exactly, because the sums of a block do not depend on the order in
  // which its pixels come.
  EXPECT_EQ(passes.pixels, plain.pixels);
  EXPECT_THAT(scan_symbols(passes), ElementsAre(invite));
}

// Rows "a b" of a 2×2 frame: greys 10, 20, 30, 40.
testing::Picture small_frame() {
  testing::Picture frame = testing::blank_picture(2, 2);
  for (int i = 0; i < 4; ++i)
    testing::set_pixel(frame, i % 2, i / 2, 10 * (i + 1), 10 * (i + 1), 10 * (i + 1));
  return frame;
}

TEST(DecodeBoundsTest, GifRasterIsItsFrameOnTheScreenNotTheScreen) {
  const testing::Picture frame = small_frame();
  // The screen has 169 million pixels, more than max_decoded_pixels but within max_picture_pixels;
  // the tighter bound applies to the 2 × 2 frame alone.
  const std::string huge = testing::encode_gif_on_screen(frame, 13000, 13000, 5000, 7000);
  EXPECT_LT(huge.size(), 1024u);
  GreyImage grey = decode_grey(huge);
  EXPECT_EQ(grey.width, 2);
  EXPECT_EQ(grey.height, 2);
  EXPECT_THAT(grey.pixels, ElementsAre(10, 20, 30, 40));
  // What lies beyond the screen's edge is cut off.
  grey = decode_grey(testing::encode_gif_on_screen(frame, 10, 11, 9, 9));
  EXPECT_EQ(grey.width, 1);
  EXPECT_EQ(grey.height, 2);
  // At 9, 9 on a screen of 10 × 11, one column and two rows remain, the greys 10 and 30. In the
  // next case the frame starts at the right edge, so its visible width is 0 and the decoder
  // refuses it.
  EXPECT_THAT(grey.pixels, ElementsAre(10, 30));
  EXPECT_THAT(refusal(testing::encode_gif_on_screen(frame, 10, 10, 10, 0)), HasSubstr("画布之外"));
}

TEST(DecodeGreyTest, PixelBoundIsInclusive) {
  EXPECT_NO_THROW(check_picture_size(max_picture_pixels, 1));
  // The bound is even, so this product meets it exactly. 13380² below is 179024400, the first
  // square above it in steps of ten.
  EXPECT_NO_THROW(check_picture_size(2, max_picture_pixels / 2));
  EXPECT_THROW(check_picture_size(max_picture_pixels + 1, 1), Failure);
  EXPECT_THROW(check_picture_size(13380, 13380), Failure);
  EXPECT_THROW(check_picture_size(0, 10), Failure);
  EXPECT_THROW(check_picture_size(10, -1), Failure);
}

}  // namespace
}  // namespace tieba
