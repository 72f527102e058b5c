// One picture: download, screen in memory, archive when it carries a group
// invitation. The download itself is never written to the working folder.
#include <string>

#include "control/tieba_cai.h"
#include "platform/interrupt.h"
#include "screen/archive.h"
#include "screen/decode.h"
#include "screen/second_scan.h"

namespace tieba {

namespace {

constexpr char name_characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned name_length = 16;
constexpr long picture_timeout_ms = 2000;

HttpOptions picture_options() {
  HttpOptions options;  // no headers of our own
  options.connect_timeout_ms = picture_timeout_ms;
  options.total_timeout_ms = picture_timeout_ms;
  options.max_body = std::size_t{64} << 20;
  return options;
}

std::string picture_name(Random& random, const std::string& tail_info) {
  std::string name;
  for (unsigned i = 0; i < name_length; ++i) {
    name += name_characters[random.below(sizeof name_characters - 1)];
  }
  return name + "_" + tail_info + ".jpg";
}

}  // namespace

std::string tieba_cai::get_img(const std::string& img_url, const std::string& tail_info) {
  const HttpReply reply = platform_.http.get(img_url, picture_options());
  const std::string name = picture_name(platform_.random, tail_info);
  throw_if_interrupted();
  const GreyImage image = decode_grey(reply.body);
  throw_if_interrupted();
  const std::vector<std::string> found = invitations_in(image);
  for (std::size_t i = 0; i < found.size(); ++i) {
    store_copy(archive_folder(platform_.work_dir, time1), name, reply.body);
    platform_.console.line("检测到微信二维码：" + name);
    ++stats_.codes;
  }
  return name;
}

}  // namespace tieba
