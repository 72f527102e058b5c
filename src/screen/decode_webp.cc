// WebP through libwebp (still pictures; an animation is refused). A picture
// larger than the raster is shrunk by the library's own scaling while it is
// decoded, so that only the raster's size is ever allocated for the output.
#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "screen/decoders.h"

namespace tieba {

namespace {

// The size of the VP8 chunk, a lossy picture's compressed data; 0 when
// there is none.
std::size_t lossy_bytes(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 12; at + 8 <= size;) {
    const std::size_t chunk =
        data[at + 4] | data[at + 5] << 8 | data[at + 6] << 16 | std::size_t(data[at + 7]) << 24;
    if (std::memcmp(data + at, "VP8 ", 4) == 0) return std::min(chunk, size - at - 8);
    at += 8 + chunk + (chunk & 1);
  }
  return 0;
}

class WebPOutput {
 public:
  WebPOutput() { WebPInitDecoderConfig(&config_); }
  ~WebPOutput() { WebPFreeDecBuffer(&config_.output); }
  WebPOutput(const WebPOutput&) = delete;
  WebPOutput& operator=(const WebPOutput&) = delete;

  GreyImage read(const std::uint8_t* data, std::size_t size) {
    if (WebPGetFeatures(data, size, &config_.input) != VP8_STATUS_OK) {
      undecodable("WebP", "文件头损坏");
    }
    if (config_.input.has_animation) undecodable("WebP", "动画图片");
    check_decoded_size(config_.input.width, config_.input.height);
    check_decoded_bytes(lossy_bytes(data, size), max_webp_lossy_bytes, "有损压缩的数据 ");
    const RasterSize raster = raster_size(config_.input.width, config_.input.height);
    if (raster.width != config_.input.width || raster.height != config_.input.height) {
      config_.options.use_scaling = 1;
      config_.options.scaled_width = raster.width;
      config_.options.scaled_height = raster.height;
    }
    config_.output.colorspace = MODE_RGBA;
    if (WebPDecode(data, size, &config_) != VP8_STATUS_OK) {
      undecodable("WebP", "图像数据损坏或不完整");
    }
    GreyImage grey = white_grey(raster.width, raster.height);
    const WebPRGBABuffer& rgba = config_.output.u.RGBA;
    for (int y = 0; y < raster.height; ++y) {
      rgba_to_grey(rgba.rgba + std::size_t(y) * rgba.stride, raster.width,
                   grey.pixels.data() + std::size_t(y) * raster.width);
    }
    return grey;
  }

 private:
  WebPDecoderConfig config_;
};

}  // namespace

GreyImage decode_webp(std::string_view body) {
  return WebPOutput().read(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
}

}  // namespace tieba
