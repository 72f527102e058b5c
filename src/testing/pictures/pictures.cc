// Pictures and their encoders; the QR scenes are in qr_pictures.cc.
#include "testing/pictures/pictures.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace tieba::testing {

namespace {

// Fixed-point weights that add up to 65536, with half a unit added for rounding, so white gives
// exactly 255 and black 0.
std::uint8_t luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 19595 + p[1] * 38470 + p[2] * 7471 + 0x8000) >> 16);
}

// Nothing checks the coordinates; set_pixel does so before it calls the writable form.
const std::uint8_t* pixel_at(const Picture& picture, int x, int y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

std::uint8_t* pixel_at(Picture& picture, int x, int y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

// Holds a libjpeg compressor and the buffer it writes to, so that both are released even when an
// exception leaves write. encode_jpeg makes a new one for each picture.
class JpegWriter {
 public:
  JpegWriter() {
    // Must be set before jpeg_create_compress, which already reports its errors through it.
    cinfo_.err = jpeg_std_error(&errors_);
    jpeg_create_compress(&cinfo_);
  }
  ~JpegWriter() {
    jpeg_destroy_compress(&cinfo_);
    // jpeg_mem_dest allocates with malloc, hence free. The pointer is still null if write never
    // ran, which free accepts.
    std::free(buffer_);
  }
  // A copy would free the same buffer twice, and its cinfo_ would still point at the first
  // object's errors_.
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  std::string write(const Picture& picture, int quality, bool progressive) {
    // libjpeg keeps the addresses of buffer_ and size_; they hold the finished result only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&cinfo_, &buffer_, &size_);
    cinfo_.image_width = picture.width;
    cinfo_.image_height = picture.height;
    cinfo_.input_components = 3;
    cinfo_.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. Quality and progression come
    // afterwards, or the defaults would overwrite them.
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo_);
    jpeg_start_compress(&cinfo_, TRUE);
    std::vector<JSAMPLE> row(std::size_t(picture.width) * 3);
    // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its own.
    // Each row is repacked from four bytes a pixel to three.
    while (cinfo_.next_scanline < cinfo_.image_height) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = pixel_at(picture, x, cinfo_.next_scanline);
        std::copy(p, p + 3, row.begin() + x * 3);
      }
      JSAMPROW rows[] = {row.data()};
      jpeg_write_scanlines(&cinfo_, rows, 1);
    }
    jpeg_finish_compress(&cinfo_);
    return std::string(reinterpret_cast<const char*>(buffer_), size_);
  }

 private:
  jpeg_compress_struct cinfo_{};
  jpeg_error_mgr errors_{};
  unsigned char* buffer_ = nullptr;
  unsigned long size_ = 0;
};

// giflib's output callback: UserData is the string that was given to EGifOpen, and returning n
// reports that all bytes were taken.
int write_gif_bytes(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), n);
  return n;
}

// Closes the encoder when an exception leaves write_gif. On success write_gif closes it itself in
// order to check the result.
struct GifEncoderCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

struct GifMapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

void gif_check(int status) {
  if (status == GIF_ERROR) throw std::runtime_error("giflib could not encode the picture");
}

bool has_transparency(const Picture& picture) {
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
    // The same threshold as where write_gif picks the transparent index; the two must agree.
    if (picture.rgba[i] < 128) return true;
  }
  return false;
}

void put_le(std::string& out, std::uint32_t value, int bytes) {
  // Lowest byte first: 0x0102 in two bytes comes out as 02 01. At most four bytes, since a shift
  // by 32 is undefined.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

// Sets the layout that the encoders and drawing code read: four bytes a pixel, rows from the top
// down with no padding between them.
Picture blank_picture(int width, int height, std::uint8_t grey, std::uint8_t alpha) {
  Picture picture{width, height, {}};
  picture.rgba.resize(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = grey;
    picture.rgba[i + 3] = alpha;
  }
  return picture;
}

void set_pixel(Picture& picture, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               std::uint8_t a) {
  // Points outside are dropped silently, so callers may draw across the edges.
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  std::uint8_t* p = pixel_at(picture, x, y);
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

std::string encode_jpeg(const Picture& picture, int quality, bool progressive) {
  return JpegWriter().write(picture, quality, progressive);
}

Picture decode_jpeg_rgb(const std::string& jpeg) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  // libjpeg reads straight from the string's memory, so it must stay unchanged until decompression
  // ends.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header fills in defaults for these settings, so they are changed after it, and
  // before jpeg_start_decompress, which applies them and works out the output size.
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  Picture picture = blank_picture(int(cinfo.output_width), int(cinfo.output_height));
  std::vector<JSAMPLE> row(std::size_t(picture.width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const int y = int(cinfo.output_scanline);
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < picture.width; ++x) std::copy_n(&row[x * 3], 3, pixel_at(picture, x, y));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return picture;
}

namespace {

struct Tap {
  int from = 0;
  double weight = 0;
};

// For each of `to` output positions, the input positions it takes and their
// weights, which add up to 1.
std::vector<std::vector<Tap>> resampling_taps(int from, int to) {
  std::vector<std::vector<Tap>> taps(to);
  const double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    if (scale > 1) {
      // Shrinking averages all the input that an output pixel covers. From 5 to 2 the scale is
      // 2.5: output 0 takes inputs 0 and 1 whole and half of 2, with weights 0.4, 0.4 and 0.2.
      const double low = i * scale, high = low + scale;
      for (int j = int(low); j < high && j < from; ++j) {
        const double cover = std::min<double>(j + 1, high) - std::max<double>(j, low);
        if (cover > 0) taps[i].push_back({j, cover / scale});
      }
    } else {
      // Enlarging interpolates between the two nearest pixel centres. From 2 to 4, output 1 lies
      // at 1.5 × 0.5 - 0.5 = 0.25 and takes 0.75 of input 0 and 0.25 of input 1. The clamps make
      // the outermost positions repeat the edge pixel. Equal sizes come here too and copy each
      // pixel with weight 1.
      const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
      const int j = std::min(int(centre), from - 1), k = std::min(j + 1, from - 1);
      taps[i] = {{j, 1 - (centre - j)}, {k, centre - j}};
    }
  }
  return taps;
}

}  // namespace

// Resizes the rows first and then the columns, which needs far fewer reads than weighing a whole
// rectangle for each pixel. The intermediate values stay doubles, so rounding happens once, at the
// end. Only colour is resampled; alpha is whatever blank_picture sets.
Picture resized(const Picture& picture, int width, int height) {
  const auto across = resampling_taps(picture.width, width);
  const auto down = resampling_taps(picture.height, height);
  std::vector<double> rows(std::size_t(width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (const Tap& tap : across[x]) {
        const std::uint8_t* p = pixel_at(picture, tap.from, y);
        for (int c = 0; c < 3; ++c) rows[(std::size_t(y) * width + x) * 3 + c] += tap.weight * p[c];
      }
    }
  }
  Picture out = blank_picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (const Tap& tap : down[y]) {
        for (int c = 0; c < 3; ++c)
          sum[c] += tap.weight * rows[(std::size_t(tap.from) * width + x) * 3 + c];
      }
      std::uint8_t* p = pixel_at(out, x, y);
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(std::clamp(sum[c] + 0.5, 0.0, 255.0));
    }
  }
  return out;
}

std::string encode_png(const Picture& picture, bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels = picture.rgba;
  if (!alpha) {
    image.format = PNG_FORMAT_RGB;
    pixels.clear();
    // Drops every fourth byte, since PNG_FORMAT_RGB expects three bytes a pixel.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
      pixels.insert(pixels.end(), picture.rgba.begin() + i, picture.rgba.begin() + i + 3);
    }
  }
  png_alloc_size_t size = 0;
  // With no memory to write to, this call only finds the size needed. The row stride of 0 tells
  // libpng that rows follow each other without padding.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  // The second call sets size to the bytes it wrote, so any surplus is cut off.
  out.resize(size);
  return out;
}

namespace {

// Writes one greyscale frame at (left, top) on a logical screen that may be larger than the
// picture. giflib wants its calls in file order: screen, control extension, image descriptor, then
// the lines.
std::string write_gif(const Picture& picture, bool interlaced, int screen_width, int screen_height,
                      int left, int top) {
  const bool transparent = has_transparency(picture);
  GifColorType colours[256];
  // Entry i is grey i, so a pixel's luma is its palette index.
  for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
  std::unique_ptr<ColorMapObject, GifMapFree> map(GifMakeMapObject(256, colours));
  std::string out;
  int error = 0;
  // Declared after `out` and `map` and therefore destroyed before them: closing still writes
  // through the callback into `out`.
  std::unique_ptr<GifFileType, GifEncoderCloser> gif(EGifOpen(&out, write_gif_bytes, &error));
  if (!gif || !map) throw std::runtime_error("giflib could not start");
  // Chooses GIF89a, the version that has the control extension used for transparency. It must
  // precede the screen description, which writes the version into the header.
  EGifSetGifVersion(gif.get(), true);
  gif_check(EGifPutScreenDesc(gif.get(), screen_width, screen_height, 8, 0, map.get()));
  if (transparent) {
    // The last value makes index 0 the transparent one. The extension applies to the image that
    // follows it, so it goes before the image descriptor.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, 0};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    gif_check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension));
  }
  gif_check(
      EGifPutImageDesc(gif.get(), left, top, picture.width, picture.height, interlaced, nullptr));
  std::vector<int> rows;
  // Interlaced rows are sent in four passes. For height 10 these are 0 and 8, then 4, then 2 and
  // 6, then 1, 3, 5, 7 and 9.
  static constexpr int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
    for (int y = interlaced ? first[pass] : 0; y < picture.height;
         y += interlaced ? step[pass] : 1) {
      rows.push_back(y);
    }
  }
  std::vector<GifPixelType> line(picture.width);
  for (int y : rows) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = pixel_at(picture, x, y);
      // With transparency, index 0 is reserved, so opaque black is raised to 1. Without it, black
      // keeps index 0.
      line[x] = transparent ? (p[3] < 128 ? 0 : std::max<std::uint8_t>(1, luma(p))) : luma(p);
    }
    gif_check(EGifPutLine(gif.get(), line.data(), picture.width));
  }
  // Closing writes the trailer into `out`, so it must come before the return. The release keeps
  // the smart pointer from closing the encoder a second time.
  GifFileType* done = gif.release();
  if (EGifCloseFile(done, &error) == GIF_ERROR) throw std::runtime_error("giflib could not finish");
  return out;
}

}  // namespace

std::string encode_gif(const Picture& picture, bool interlaced) {
  return write_gif(picture, interlaced, picture.width, picture.height, 0, 0);
}

std::string encode_gif_on_screen(const Picture& picture, int screen_width, int screen_height,
                                 int left, int top) {
  return write_gif(picture, false, screen_width, screen_height, left, top);
}

std::string encode_webp(const Picture& picture, bool lossless) {
  std::uint8_t* data = nullptr;
  const int stride = picture.width * 4;
  // Both encoders allocate the output themselves and return its size, or 0 on failure. WebPFree
  // has to release it once it is copied.
  const std::size_t size = lossless ? WebPEncodeLosslessRGBA(picture.rgba.data(), picture.width,
                                                             picture.height, stride, &data)
                                    : WebPEncodeRGBA(picture.rgba.data(), picture.width,
                                                     picture.height, stride, 90, &data);
  if (size == 0) throw std::runtime_error("libwebp could not encode the picture");
  std::string out(reinterpret_cast<const char*>(data), size);
  WebPFree(data);
  return out;
}

std::string encode_bmp(const Picture& picture, int bits, bool top_down) {
  if (bits != 8 && bits != 24 && bits != 32) throw std::invalid_argument("bits: 8, 24 or 32");
  // 32-bit pictures need the longer header, which has room for the channel masks and the colour
  // space.
  const std::uint32_t header = bits == 32 ? 108 : 40;
  const std::uint32_t palette = bits == 8 ? 256 * 4 : 0;
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and a
  // stride of 16.
  const std::uint32_t stride = (picture.width * bits + 31) / 32 * 4;
  // Pixels start after the 14-byte file header, the information header and the palette: 14 + 40 +
  // 1024 = 1078 for 8 bits.
  const std::uint32_t offset = 14 + header + palette;
  std::string out = "BM";
  put_le(out, offset + stride * picture.height, 4);
  put_le(out, 0, 4);
  put_le(out, offset, 4);
  put_le(out, header, 4);
  put_le(out, picture.width, 4);
  // A negative height marks rows stored from the top down; the conversion to unsigned keeps its
  // two's complement bits.
  put_le(out, top_down ? -picture.height : picture.height, 4);
  put_le(out, 1, 2);
  put_le(out, bits, 2);
  put_le(out, bits == 32 ? 3 : 0, 4);  // BI_BITFIELDS for 32 bits, else BI_RGB
  put_le(out, stride * picture.height, 4);
  // Horizontal and vertical resolution in pixels per metre, about 72 dots per inch.
  put_le(out, 2835, 4);
  put_le(out, 2835, 4);
  put_le(out, bits == 8 ? 256 : 0, 4);
  put_le(out, 0, 4);
  if (bits == 32) {
    // Red, green, blue and alpha masks. Read as a little-endian number, the bytes B, G, R, A
    // written below put red in bits 16 to 23 and alpha on top.
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
      put_le(out, mask, 4);
    put_le(out, 0x73524742, 4);  // 'sRGB'
    out.append(48, '\0');        // end points and gamma, unused for sRGB
  }
  // Repeats i in the blue, green and red bytes, so entry i is grey i and a pixel's luma can serve
  // as its index.
  for (std::uint32_t i = 0; i < palette / 4; ++i) put_le(out, i * 0x010101u, 4);
  for (int row = 0; row < picture.height; ++row) {
    // Must match the sign of the height in the header, or the picture would appear upside down.
    const int y = top_down ? row : picture.height - 1 - row;
    const std::size_t start = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = pixel_at(picture, x, y);
      if (bits == 8) {
        out += static_cast<char>(luma(p));
        continue;
      }
      out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
      if (bits == 32) out += static_cast<char>(p[3]);
    }
    // Fills the row up to the stride, counted from where the row began.
    out.append(start + stride - out.size(), '\0');
  }
  return out;
}

namespace {

void append_png_bytes(png_structp png, png_bytep bytes, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(bytes), n);
}

// A string needs no flushing, but a null callback would make libpng use its own, which treats the
// output pointer as a FILE.
void flush_png(png_structp) {}

// Holds no C++ objects, since libpng leaves by longjmp on failure.
bool write_flat_png(png_structp png, png_infop info, int width, int height, png_bytep row) {
  // Returns 0 when first called; a later libpng error jumps back here with another value, and the
  // function reports failure.
  if (setjmp(png_jmpbuf(png))) return false;
  // One bit a pixel in grey, so the 0xFF bytes that flat_png puts in the row are white. The same
  // row serves every line.
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, row);
  png_write_end(png, nullptr);
  return true;
}

// Bits into bytes, least significant first (WebP) or most significant first
// with a zero after every 0xFF (JPEG entropy data).
class BitWriter {
 public:
  explicit BitWriter(bool jpeg) : jpeg_(jpeg) {}

  // Appends the low `count` bits of value, at most 32. Into an empty byte, the value 6 in three
  // bits gives 0xC0 for JPEG, filled from the top, and 0x06 for WebP, filled from the bottom.
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      const unsigned bit = jpeg_ ? value >> (count - 1 - i) & 1 : value >> i & 1;
      byte_ |= bit << (jpeg_ ? 7 - used_ : used_);
      if (++used_ == 8) flush_byte();
    }
  }

  // The last byte filled up with ones (JPEG) or zeros (WebP).
  std::string finish() {
    if (used_ > 0) {
      // Sets just the unused low bits: with 3 bits used, 0xFF >> 3 = 0x1F fills the other five.
      if (jpeg_) byte_ |= 0xFFu >> used_;
      flush_byte();
    }
    // Moves the bytes out, so the writer is used up after this call.
    return std::move(bytes_);
  }

 private:
  void flush_byte() {
    bytes_ += static_cast<char>(byte_);
    // Without the zero a decoder would take 0xFF and the byte after it for a marker. finish comes
    // through here as well, so the last byte is covered too.
    if (jpeg_ && byte_ == 0xFF) bytes_ += '\0';
    byte_ = 0;
    used_ = 0;
  }

  bool jpeg_;
  std::string bytes_;
  unsigned byte_ = 0;
  int used_ = 0;
};

void put_be(std::string& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

void jpeg_segment(std::string& out, unsigned marker, const std::string& body) {
  out += '\xFF';
  out += static_cast<char>(marker);
  // The length counts its own two bytes but not the marker, which limits the body to 65533 bytes.
  put_be(out, body.size() + 2, 2);
  out += body;
}

// Tables: quantisation all ones; a DC code with the single symbol 0 of 1
// bit; an AC code with the single symbol "end of block" of 1 bit
// (sequential), or of 4 bits for each end-of-band run symbol 0x00, 0x10, ...
// 0xE0 (progressive).
void jpeg_tables(std::string& out, bool progressive) {
  // The first byte says 8-bit entries and table 0.
  jpeg_segment(out, 0xDB, std::string(1, '\0') + std::string(64, '\1'));
  // A Huffman table is a class and number byte, sixteen counts of codes for lengths 1 to 16, and
  // then the symbols. Here the one code has length 1.
  std::string dc(1, '\x00');
  dc += '\1';
  dc.append(15, '\0');
  dc += '\0';
  jpeg_segment(out, 0xC4, dc);
  std::string ac(1, '\x10');
  if (progressive) {
    // Fifteen codes of length 4, the sixteen counts being 3 + 1 + 12 bytes. JPEG assigns codes in
    // ascending order, so the symbol r << 4 gets the code r itself, which flat_progressive_jpeg
    // relies on.
    ac.append(3, '\0');
    ac += '\x0F';
    ac.append(12, '\0');
    for (int r = 0; r < 15; ++r) ac += static_cast<char>(r << 4);
  } else {
    ac += '\1';
    // Fifteen remaining counts and then the symbol 0x00, end of block.
    ac.append(16, '\0');
  }
  jpeg_segment(out, 0xC4, ac);
}

// A frame header of one greyscale component.
void jpeg_frame(std::string& out, unsigned marker, int width, int height) {
  // Eight bits a sample, height before width, then one component with number 1, no subsampling and
  // quantisation table 0. Each dimension has 16 bits, so 65535 is the limit.
  std::string frame{8, 0, 0, 0, 0, 1, 1, 0x11, 0};
  frame[1] = static_cast<char>(height >> 8);
  frame[2] = static_cast<char>(height);
  frame[3] = static_cast<char>(width >> 8);
  frame[4] = static_cast<char>(width);
  jpeg_segment(out, marker, frame);
}

// Partly filled 8 × 8 blocks count as whole ones: 17 × 9 pixels are 3 × 2 = 6 blocks. The LL
// constants make the arithmetic long long, so large sizes do not overflow int.
long long jpeg_blocks(int width, int height) { return ((width + 7LL) / 8) * ((height + 7LL) / 8); }

// One component using tables 0, coefficients `first` to `last` at full precision. The entropy data
// follows the segment and is not part of its length.
std::string jpeg_scan(int first, int last, const std::string& data) {
  std::string scan;
  jpeg_segment(scan, 0xDA,
               std::string{1, 1, 0, static_cast<char>(first), static_cast<char>(last), 0});
  return scan + data;
}

}  // namespace

std::string flat_png(int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::string out;
  // Eight pixels a byte, rounded up: 10 pixels take 2 bytes. The row and `out` live here, outside
  // the function that longjmp leaves, so they are destroyed normally.
  std::vector<png_byte> row((width + 7) / 8, 0xFF);
  if (png) png_set_write_fn(png, &out, append_png_bytes, flush_png);
  const bool written = info && write_flat_png(png, info, width, height, row.data());
  // Runs before the throw so that a failure leaks nothing; it also accepts the null pointers of a
  // failed creation.
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng could not write the flat picture");
  return out;
}

std::string flat_webp(int width, int height) {
  BitWriter bits(false);
  bits.put(0x2F, 8);  // lossless signature
  // Stored less one in 14 bits, so each side can be 1 to 16384.
  bits.put(width - 1, 14);
  bits.put(height - 1, 14);
  bits.put(0, 1);                         // no alpha
  bits.put(0, 3);                         // version
  bits.put(0, 1);                         // no transform
  bits.put(0, 1);                         // no colour cache
  bits.put(0, 1);                         // one set of prefix codes for the whole picture
  // A prefix code with a single symbol takes no bits when used, so the pixels add nothing to the
  // stream: 91 bits describe a picture of any size, and the whole file is always 40 bytes.
  for (int code = 0; code < 4; ++code) {  // green, red, blue, alpha: the one symbol 255
    bits.put(1, 1);                       // simple code
    bits.put(0, 1);                       // one symbol
    bits.put(1, 1);                       // of 8 bits
    bits.put(255, 8);
  }
  bits.put(0b0001, 4);  // distance: simple, one symbol of 1 bit, symbol 0
  std::string chunk = bits.finish();
  chunk.append(8, '\0');  // slack for the reader's look-ahead
  if (chunk.size() % 2) chunk += '\0';
  std::string out = "RIFF";
  // The RIFF size covers the word WEBP, the chunk's 8-byte header and the chunk, but not the first
  // 8 bytes of the file.
  put_le(out, 4 + 8 + chunk.size(), 4);
  out += "WEBPVP8L";
  put_le(out, chunk.size(), 4);
  return out + chunk;
}

// Makes a uniform mid-grey picture at 2 bits a block: 1080 × 1920 has 32400 blocks and needs 8100
// bytes of entropy data.
std::string flat_jpeg(int width, int height) {
  std::string out = "\xFF\xD8";
  jpeg_tables(out, false);
  jpeg_frame(out, 0xC0, width, height);
  BitWriter bits(true);
  const long long blocks = jpeg_blocks(width, height);
  for (long long i = 0; i < blocks; ++i) bits.put(0, 2);  // DC difference 0, end of block
  return out + jpeg_scan(0, 63, bits.finish()) + "\xFF\xD9";
}

// Sends the DC values in one scan and then the same empty AC scan ac_scans times. Each repeat
// makes a decoder go over all blocks again but costs few bytes: 13 for 1080 × 1920. With ac_scans
// 0 only the DC scan remains.
std::string flat_progressive_jpeg(int width, int height, int ac_scans) {
  const long long blocks = jpeg_blocks(width, height);
  std::string out = "\xFF\xD8";
  jpeg_tables(out, true);
  jpeg_frame(out, 0xC2, width, height);
  BitWriter dc(true);
  for (long long i = 0; i < blocks; ++i) dc.put(0, 1);  // every DC difference 0
  out += jpeg_scan(0, 0, dc.finish());
  BitWriter ac(true);
  for (long long left = blocks; left > 0;) {  // all blocks in end-of-band runs
    // The longest run JPEG can express is 32767, which keeps r at 14 or below, within the fifteen
    // symbols of the table.
    const auto run = static_cast<std::uint32_t>(std::min(left, 32767LL));
    const int r = std::bit_width(run) - 1;
    // A run is coded as its power of two and then the remainder in r bits. A run of 5 gives r = 2,
    // the code 0010 and the remainder 1 as 01; a run of 1 has no remainder bits.
    ac.put(r, 4);
    ac.put(run - (1u << r), r);
    left -= run;
  }
  const std::string scan = jpeg_scan(1, 63, ac.finish());
  for (int i = 0; i < ac_scans; ++i) out += scan;
  return out + "\xFF\xD9";
}

}  // namespace tieba::testing
