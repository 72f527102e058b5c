// WebP through libwebp (still pictures; an animation is refused).
#include <webp/decode.h>

#include <cstdint>
#include <vector>

#include "screen/decoders.h"

namespace tieba {

GreyImage decode_webp(std::string_view body) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(body.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, body.size(), &features) != VP8_STATUS_OK) {
    undecodable("WebP", "文件头损坏");
  }
  if (features.has_animation) undecodable("WebP", "动画图片");
  GreyImage grey = white_grey(features.width, features.height);
  std::vector<std::uint8_t> rgba(grey.pixels.size() * 4);
  if (!WebPDecodeRGBAInto(data, body.size(), rgba.data(), rgba.size(), features.width * 4)) {
    undecodable("WebP", "图像数据损坏或不完整");
  }
  rgba_to_grey(rgba.data(), grey.pixels.size(), grey.pixels.data());
  return grey;
}

}  // namespace tieba
