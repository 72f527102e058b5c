/*
 * Picks a decoder for a downloaded body by comparing its leading bytes with the signature of each
 * format, and throws Failure when none fits. The decoders share two helpers from here: one turns a
 * reason into a Failure, the other flattens RGBA pixels to grey.
 */
#include "screen/decode.h"

#include <string>

#include "platform/errors.h"
#include "screen/decoders.h"

namespace tieba {

namespace {

bool starts_with(std::string_view body, std::string_view magic, std::size_t at = 0) {
  // The length is tested first because substr throws std::out_of_range when at lies past the end.
  return body.size() >= at + magic.size() && body.substr(at, magic.size()) == magic;
}

}  // namespace

GreyImage decode_grey(std::string_view body) {
  if (starts_with(body, "\xFF\xD8\xFF")) return decode_jpeg(body);
  if (starts_with(body, "\x89PNG\r\n\x1A\n")) return decode_png(body);
  if (starts_with(body, "GIF87a") || starts_with(body, "GIF89a")) return decode_gif(body);
  if (starts_with(body, "RIFF") && starts_with(body, "WEBP", 8)) return decode_webp(body);
  if (starts_with(body, "BM")) return decode_bmp(body);
  throw Failure(body.empty() ? "下载的内容是空的，不是图片" : "下载的内容不是可识别的图片格式");
}

void undecodable(std::string_view format, std::string_view why) {
  throw Failure(std::string(format) + " 图片无法解码：" + std::string(why));
}

void rgba_to_grey(const std::uint8_t* rgba, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i, rgba += 4) {
    out[i] = grey_on_white(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
}

}  // namespace tieba
