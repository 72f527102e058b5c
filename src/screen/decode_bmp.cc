// BMP read by hand: uncompressed 1, 4, 8, 24 and 32 bits a pixel, and 16 or
// 32 bits with colour masks (an alpha mask from the larger headers counts).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/decoders.h"

namespace tieba {

namespace {

constexpr std::uint32_t bi_rgb = 0;
constexpr std::uint32_t bi_bitfields = 3;
constexpr std::uint32_t bi_alphabitfields = 6;

class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  // at() throws std::out_of_range past the end, which decode_bmp turns into a Failure, so the
  // readers above it need no length checks. The cast keeps bytes from 0x80 up from becoming
  // negative.
  std::uint32_t u8(std::size_t at) const { return static_cast<std::uint8_t>(data_.at(at)); }
  // Little-endian: the bytes 34 12 give 0x1234.
  std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  std::size_t size() const { return data_.size(); }

 private:
  std::string_view data_;
};

// One channel given by a mask, scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  // Moves the masked bits down to bit 0 and stretches them so that a full field gives 255. With
  // mask 0x7C00 the shift is 10 and top is 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero
  // mask means the picture has no such channel, and the caller's default is returned.
  unsigned value(std::uint32_t pixel, unsigned absent) const {
    if (mask == 0) return absent;
    const int shift = std::countr_zero(mask);
    const std::uint64_t top = (std::uint64_t{mask} >> shift);
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
  }
};

struct Layout {
  long long width = 0;
  long long height = 0;  // negative: rows run top-down
  unsigned bits = 0;
  std::uint32_t compression = bi_rgb;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  Channel red, green, blue, alpha;
  std::size_t pixels_at = 0;
};

// with_alpha must be false when the file holds three masks, since the four bytes after them are
// then something else.
void read_masks(const Bytes& b, std::size_t at, Layout& layout, bool with_alpha) {
  layout.red.mask = b.u32(at);
  layout.green.mask = b.u32(at + 4);
  layout.blue.mask = b.u32(at + 8);
  if (with_alpha) layout.alpha.mask = b.u32(at + 12);
}

// The alpha mask stays zero, so the pixels count as opaque and the top byte of a 32-bit pixel is
// ignored.
void default_masks(Layout& layout) {
  const bool sixteen = layout.bits == 16;
  layout.red.mask = sixteen ? 0x7C00 : 0xFF0000;
  layout.green.mask = sixteen ? 0x03E0 : 0x00FF00;
  layout.blue.mask = sixteen ? 0x001F : 0x0000FF;
}

void read_palette(const Bytes& b, std::size_t at, std::size_t entry, std::uint32_t used,
                  Layout& layout) {
  // A count of zero means a full palette, 16 entries at 4 bits. The cap of 256 bounds the loop
  // whatever the header claims.
  const std::size_t count = used ? std::min<std::uint32_t>(used, 256) : 1u << layout.bits;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = at + i * entry;
    // An entry is stored blue, green, red.
    layout.palette.push_back(b.u8(e + 2) << 16 | b.u8(e + 1) << 8 | b.u8(e));
  }
}

Layout read_layout(const Bytes& b) {
  Layout layout;
  layout.pixels_at = b.u32(10);
  const std::uint32_t header = b.u32(14);
  std::uint32_t used = 0;
  if (header == 12) {
    layout.width = b.u16(18);
    // The cast keeps the sign, which tells the row order.
    layout.height = static_cast<std::int16_t>(b.u16(20));
    layout.bits = b.u16(24);
  } else if (header >= 40) {
    layout.width = b.i32(18);
    layout.height = b.i32(22);
    layout.bits = b.u16(28);
    layout.compression = b.u32(30);
    used = b.u32(46);
  } else {
    undecodable("BMP", "未知的文件头");
  }
  // Widened before the addition, so that a header size near 2^32 does not wrap.
  const std::size_t after_header = 14 + std::size_t{header};
  const bool masked = layout.compression == bi_bitfields || layout.compression == bi_alphabitfields;
  if (masked && (layout.bits == 16 || layout.bits == 32)) {
    // The masks sit right after the 40-byte header part in every version.
    read_masks(b, 54, layout, header >= 56 || layout.compression == bi_alphabitfields);
  } else if (layout.compression != bi_rgb) {
    // Bitfields at a depth other than 16 or 32 end here too.
    undecodable("BMP", "不支持的压缩方式");
  } else if (layout.bits == 1 || layout.bits == 4 || layout.bits == 8) {
    read_palette(b, after_header, header == 12 ? 3 : 4, used, layout);
  } else if (layout.bits == 16 || layout.bits == 24 || layout.bits == 32) {
    default_masks(layout);
  } else {
    undecodable("BMP", "不支持的位深");
  }
  return layout;
}

std::uint8_t pixel_grey(const Bytes& b, std::size_t row, long long x, const Layout& layout) {
  if (layout.bits <= 8) {
    const std::size_t bit = static_cast<std::size_t>(x) * layout.bits;
    const unsigned byte = b.u8(row + bit / 8);
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 shifts byte 1 right by 4 and x
    // = 3 by 0.
    const unsigned index = (byte >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
    // An index beyond a short palette reads as black.
    const std::uint32_t rgb = index < layout.palette.size() ? layout.palette[index] : 0;
    return grey_of(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
  const std::size_t at = row + static_cast<std::size_t>(x) * (layout.bits / 8);
  const std::uint32_t pixel = layout.bits == 16   ? b.u16(at)
                              : layout.bits == 24 ? b.u16(at) | b.u8(at + 2) << 16
                                                  : b.u32(at);
  return grey_on_white(layout.red.value(pixel, 0), layout.green.value(pixel, 0),
                       layout.blue.value(pixel, 0), layout.alpha.value(pixel, 255));
}

}  // namespace

GreyImage decode_bmp(std::string_view body) {
  const Bytes b(body);
  try {
    const Layout layout = read_layout(b);
    const long long rows = layout.height < 0 ? -layout.height : layout.height;
    // Must come before the stride: it throws on a zero width, which would otherwise make the
    // stride zero and the division below fail.
    ShrinkingRaster raster(layout.width, rows);
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
    // bytes.
    const std::size_t stride = (static_cast<std::size_t>(layout.width) * layout.bits + 31) / 32 * 4;
    // The first test keeps the subtraction from wrapping. Dividing instead of multiplying avoids
    // overflow.
    if (layout.pixels_at > b.size() || (b.size() - layout.pixels_at) / stride < std::size_t(rows)) {
      undecodable("BMP", "图像数据不完整");
    }
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(layout.width));
    for (long long y = 0; y < rows; ++y) {
      // Without a negative height the file starts with the bottom row: of 5 rows, y = 0 is file
      // row 4.
      const long long file_row = layout.height < 0 ? y : rows - 1 - y;
      const std::size_t row = layout.pixels_at + static_cast<std::size_t>(file_row) * stride;
      for (long long x = 0; x < layout.width; ++x) grey[x] = pixel_grey(b, row, x, layout);
      raster.add(y, grey.data(), layout.width);
    }
    return raster.finish();
  } catch (const std::out_of_range&) {
    undecodable("BMP", "文件不完整");
  }
}

}  // namespace tieba
