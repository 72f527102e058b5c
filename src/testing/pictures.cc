// Pictures and their encoders; the QR scenes are in qr_pictures.cc.
#include "testing/pictures.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace tieba::testing {

namespace {

// Fixed-point grey: the weights add up to 65536, so equal channels keep their value exactly (255,
// 255, 255 gives 255), and 0x8000 rounds to the nearest.
std::uint8_t luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 19595 + p[1] * 38470 + p[2] * 7471 + 0x8000) >> 16);
}

// Rows follow each other without padding, 4 bytes a pixel: in a picture 10 wide, (2, 1) is at byte
// 48. Nothing is checked here, so callers keep x and y inside the picture.
const std::uint8_t* pixel_at(const Picture& picture, int x, int y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

std::uint8_t* pixel_at(Picture& picture, int x, int y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

// Owns the libjpeg state and the output buffer for one encoding. It can't be copied, since cinfo_
// points into the object itself and the buffer would be freed twice.
class JpegWriter {
 public:
  JpegWriter() {
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no status is checked in
    // write.
    cinfo_.err = jpeg_std_error(&errors_);
    jpeg_create_compress(&cinfo_);
  }
  ~JpegWriter() {
    jpeg_destroy_compress(&cinfo_);
    // The buffer comes from jpeg_mem_dest, which allocates it with malloc and leaves freeing it to
    // the caller.
    std::free(buffer_);
  }
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  std::string write(const Picture& picture, int quality, bool progressive) {
    jpeg_mem_dest(&cinfo_, &buffer_, &size_);
    cinfo_.image_width = picture.width;
    cinfo_.image_height = picture.height;
    cinfo_.input_components = 3;
    cinfo_.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset quality and
    // scan script, so those are set afterwards.
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo_);
    jpeg_start_compress(&cinfo_, TRUE);
    std::vector<JSAMPLE> row(std::size_t(picture.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo_.next_scanline < cinfo_.image_height) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = pixel_at(picture, x, cinfo_.next_scanline);
        // Alpha is dropped, not blended: a transparent pixel shows its stored colour.
        std::copy(p, p + 3, row.begin() + x * 3);
      }
      JSAMPROW rows[] = {row.data()};
      jpeg_write_scanlines(&cinfo_, rows, 1);
    }
    jpeg_finish_compress(&cinfo_);
    // buffer_ and size_ are valid only once jpeg_finish_compress has flushed the output.
    return std::string(reinterpret_cast<const char*>(buffer_), size_);
  }

 private:
  jpeg_compress_struct cinfo_{};
  jpeg_error_mgr errors_{};
  unsigned char* buffer_ = nullptr;
  unsigned long size_ = 0;
};

// giflib's output callback: UserData is the string given to EGifOpen. Returning fewer than n bytes
// would count as a failed write.
int write_gif_bytes(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), n);
  return n;
}

// Closes the encoder when an exception leaves encode_gif early; a deleter can't report, so the
// status is dropped.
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

// Alpha under 128 counts as transparent, the same threshold that encode_gif applies to each pixel,
// since GIF has no partial transparency.
bool has_transparency(const Picture& picture) {
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
    if (picture.rgba[i] < 128) return true;
  }
  return false;
}

// Low byte first: 40 in 4 bytes is 28 00 00 00 in hex. A negative argument arrives as its two's
// complement, which the top-down BMP height needs.
void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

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
  // Pixels outside are ignored, so a drawing may run over the edges.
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

std::string encode_png(const Picture& picture, bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels = picture.rgba;
  // Without alpha the pixels are repacked to 3 bytes each, keeping the colours as stored.
  if (!alpha) {
    image.format = PNG_FORMAT_RGB;
    pixels.clear();
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
      pixels.insert(pixels.end(), picture.rgba.begin() + i, picture.rgba.begin() + i + 3);
    }
  }
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only finds the size; the second one writes and sets the size
  // again.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  out.resize(size);
  return out;
}

std::string encode_gif(const Picture& picture, bool interlaced) {
  const bool transparent = has_transparency(picture);
  GifColorType colours[256];
  // The palette is a grey ramp, so a pixel's index is its grey value.
  for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
  std::unique_ptr<ColorMapObject, GifMapFree> map(GifMakeMapObject(256, colours));
  // Declared before `gif` so that it outlives it: closing the encoder still appends to this
  // string, also when an exception unwinds.
  std::string out;
  int error = 0;
  std::unique_ptr<GifFileType, GifEncoderCloser> gif(EGifOpen(&out, write_gif_bytes, &error));
  if (!gif || !map) throw std::runtime_error("giflib could not start");
  // The extension for transparency belongs to GIF89, and the version is written with the screen
  // descriptor, so it is chosen before that.
  EGifSetGifVersion(gif.get(), true);
  gif_check(EGifPutScreenDesc(gif.get(), picture.width, picture.height, 8, 0, map.get()));
  if (transparent) {
    // The last field makes index 0 the transparent one. The block applies to the image that
    // follows, so it precedes the image descriptor.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, 0};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    gif_check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension));
  }
  gif_check(EGifPutImageDesc(gif.get(), 0, 0, picture.width, picture.height, interlaced, nullptr));
  std::vector<int> rows;
  // giflib writes lines in the order they are given, so interlacing is done here. Ten rows go out
  // as 0 8, 4, 2 6, 1 3 5 7 9.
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
      // With transparency, index 0 is taken, so opaque black moves to 1, the next darkest grey.
      line[x] = transparent ? (p[3] < 128 ? 0 : std::max<std::uint8_t>(1, luma(p))) : luma(p);
    }
    gif_check(EGifPutLine(gif.get(), line.data(), picture.width));
  }
  // Closing frees the handle, so ownership is released first. It also writes the trailer, so the
  // file is complete only after this call and its status matters.
  GifFileType* done = gif.release();
  if (EGifCloseFile(done, &error) == GIF_ERROR) throw std::runtime_error("giflib could not finish");
  return out;
}

std::string encode_webp(const Picture& picture, bool lossless) {
  std::uint8_t* data = nullptr;
  const int stride = picture.width * 4;
  const std::size_t size = lossless ? WebPEncodeLosslessRGBA(picture.rgba.data(), picture.width,
                                                             picture.height, stride, &data)
                                    : WebPEncodeRGBA(picture.rgba.data(), picture.width,
                                                     picture.height, stride, 90, &data);
  // A size of 0 is libwebp's sign of failure. Otherwise the buffer is libwebp's and goes back
  // through WebPFree once copied.
  if (size == 0) throw std::runtime_error("libwebp could not encode the picture");
  std::string out(reinterpret_cast<const char*>(data), size);
  WebPFree(data);
  return out;
}

std::string encode_bmp(const Picture& picture, int bits, bool top_down) {
  if (bits != 8 && bits != 24 && bits != 32) throw std::invalid_argument("bits: 8, 24 or 32");
  // 32 bits take the longer version 4 header, which has room for the alpha mask; 8 and 24 bits use
  // the plain 40-byte one.
  const std::uint32_t header = bits == 32 ? 108 : 40;
  const std::uint32_t palette = bits == 8 ? 256 * 4 : 0;
  // Rows are padded to whole 4 bytes: 5 pixels of 24 bits are 15 bytes, and (120 + 31) / 32 * 4
  // gives 16.
  const std::uint32_t stride = (picture.width * bits + 31) / 32 * 4;
  const std::uint32_t offset = 14 + header + palette;
  std::string out = "BM";
  put_le(out, offset + stride * picture.height, 4);
  put_le(out, 0, 4);
  put_le(out, offset, 4);
  put_le(out, header, 4);
  put_le(out, picture.width, 4);
  // A negative height tells readers that the top row comes first.
  put_le(out, top_down ? -picture.height : picture.height, 4);
  put_le(out, 1, 2);
  put_le(out, bits, 2);
  put_le(out, bits == 32 ? 3 : 0, 4);  // BI_BITFIELDS for 32 bits, else BI_RGB
  put_le(out, stride * picture.height, 4);
  put_le(out, 2835, 4);
  put_le(out, 2835, 4);
  put_le(out, bits == 8 ? 256 : 0, 4);
  put_le(out, 0, 4);
  if (bits == 32) {
    // Red, green, blue, alpha, as masks over a little-endian pixel; they match the byte order
    // blue, green, red, alpha written below.
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
      put_le(out, mask, 4);
    put_le(out, 0x73524742, 4);  // 'sRGB'
    out.append(48, '\0');        // end points and gamma, unused for sRGB
  }
  // Entry i is the grey i in all three channels with a zero fourth byte; without a palette the
  // loop doesn't run.
  for (std::uint32_t i = 0; i < palette / 4; ++i) put_le(out, i * 0x010101u, 4);
  for (int row = 0; row < picture.height; ++row) {
    // BMP rows normally run from the bottom up, so the first one written is the picture's last.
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
    // Fills the row up to `stride`, which the sizes in the header already count on.
    out.append(start + stride - out.size(), '\0');
  }
  return out;
}

}  // namespace tieba::testing
