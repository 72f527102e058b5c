// PNG through libpng's simplified reader, which keeps its longjmp inside
// the library and reports failure by its return value.
#include <png.h>

#include <vector>

#include "screen/decoders.h"

namespace tieba {

namespace {

class PngReader {
 public:
  PngReader() { image_.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  GreyImage read(std::string_view body) {
    if (!png_image_begin_read_from_memory(&image_, body.data(), body.size())) fail();
    GreyImage grey = white_grey(image_.width, image_.height);
    image_.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image_));
    if (!png_image_finish_read(&image_, nullptr, rgba.data(), 0, nullptr)) fail();
    rgba_to_grey(rgba.data(), grey.pixels.size(), grey.pixels.data());
    return grey;
  }

 private:
  [[noreturn]] void fail() { undecodable("PNG", image_.message); }

  png_image image_{};
};

}  // namespace

GreyImage decode_png(std::string_view body) { return PngReader().read(body); }

}  // namespace tieba
