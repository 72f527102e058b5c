// PNG through libpng, row by row into a ShrinkingRaster, so that a picture
// larger than the raster never stands whole in memory; an interlaced one
// comes as its seven passes, each a picture of its own. The library reports
// errors by a callback that must not return; it longjmps back into
// read_png, which holds no C++ objects, and the C++ side throws afterwards.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "screen/decoders.h"

namespace tieba {

namespace {

struct PngSource {
  std::string_view body;
  std::size_t at = 0;
  std::jmp_buf jump;
  char message[128];
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  std::longjmp(source->jump, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t wanted) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->body.size() - source->at < wanted) png_error(png, "文件不完整");
  std::memcpy(out, source->body.data() + source->at, wanted);
  source->at += wanted;
}

// Any kind of PNG as 8-bit RGBA, alpha 255 where it has none.
void to_rgba(png_structp png, png_infop info) {
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
}

// One pass of an interlaced picture, or the whole of a plain one.
void read_pass(png_structp png, int pass, bool interlaced, long long width, long long height,
               std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& grey,
               ShrinkingRaster& raster) {
  const long long columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
  const long long rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
  if (columns == 0 || rows == 0) return;
  const long long x = interlaced ? PNG_PASS_START_COL(pass) : 0;
  const long long step = interlaced ? 1LL << PNG_PASS_COL_SHIFT(pass) : 1;
  for (long long r = 0; r < rows; ++r) {
    png_read_row(png, rgba.data(), nullptr);
    rgba_to_grey(rgba.data(), columns, grey.data());
    const long long y = interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r;
    raster.add(y, grey.data(), columns, x, step);
  }
}

// Returns false with source->message set when the library gives up. The
// size is checked, and the raster and rows allocated, between the header and
// the pixels; exceptions from those leave through this frame only, never
// through the library's.
bool read_png(png_structp png, png_infop info, PngSource* source,
              std::optional<ShrinkingRaster>* raster, std::vector<std::uint8_t>* rgba,
              std::vector<std::uint8_t>* grey) {
  if (setjmp(source->jump)) return false;
  png_set_read_fn(png, source, read_bytes);
  png_read_info(png, info);
  const long long width = png_get_image_width(png, info);
  const long long height = png_get_image_height(png, info);
  raster->emplace(width, height);
  check_decoded_bytes(static_cast<long long>(png_get_rowbytes(png, info)) * height, max_png_bytes,
                      "未压缩的像素数据 ");
  const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  to_rgba(png, info);
  rgba->resize(std::size_t(width) * 4);
  grey->resize(std::size_t(width));
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    read_pass(png, pass, interlaced, width, height, *rgba, *grey, **raster);
  }
  return true;
}

class PngReader {
 public:
  PngReader()
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source_, on_error, on_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  GreyImage read(std::string_view body) {
    if (!info_) undecodable("PNG", "内存不足");
    source_.body = body;
    if (!read_png(png_, info_, &source_, &raster_, &rgba_, &grey_)) {
      undecodable("PNG", source_.message);
    }
    return raster_->finish();
  }

 private:
  PngSource source_{};
  png_structp png_;
  png_infop info_;
  std::optional<ShrinkingRaster> raster_;
  std::vector<std::uint8_t> rgba_, grey_;
};

}  // namespace

GreyImage decode_png(std::string_view body) { return PngReader().read(body); }

}  // namespace tieba
