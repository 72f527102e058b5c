// The whole screening of one downloaded body: decoding, the ZBar scan, the
// ZXing-cpp reading and the invitation test, as a picture goes through them
// before it is archived. A Failure is the expected answer to a body that is
// not a picture; anything else is a fault. The invitations found must be
// ZBar's when it finds any, else ZXing-cpp's on the raster when it finds
// any, each UTF-8 text that holds an invitation. Seeds are small QR
// pictures, with and without an invitation, in every format the decoders
// read; pictures tiled with finder patterns, up to 2048², one of them shown
// only where ZXing-cpp shrinks the raster twice; and pictures of few bytes
// and many pixels, at the bomb bound and in odd shapes. Every raster a
// decoder makes is screened, up to the largest: its time-out in build.sh
// catches a picture whose readings are not bounded, and an assertion that
// fires inside a library ends the target as a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/utf8.h"
#include "screen/decode.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/fuzz_seeds.h"
#include "testing/pictures/flood_pictures.h"
#include "testing/pictures/pictures.h"

namespace {

namespace t = tieba::testing;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The code on white, as a picture on a page shows it.
t::Picture on_white(const std::string& data, int width) {
  t::Picture picture = t::transparent_qr_picture(data, width);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    if (picture.rgba[i + 3] == 0) {
      for (int c = 0; c < 4; ++c) picture.rgba[i + c] = 255;
    }
  }
  return picture;
}

t::Seeds make_seeds() {
  const std::string invite = std::string(tieba::invite_prefix) + "A1b2C3d4E5f6G7h8";
  const t::Picture code = on_white(invite, 100);
  const t::Picture other = on_white("hello, 互粉", 80);
  const t::Picture not_utf8 = on_white(invite + "\xff", 100);
  t::Seeds seeds{
      {"invite.png", t::encode_png(code, false)},
      {"invite-clear.png", t::encode_png(t::transparent_qr_picture(invite, 100), true)},
      {"invite.gif", t::encode_gif(code)},
      {"invite.jpg", t::encode_jpeg(code, 90)},
      {"invite.webp", t::encode_webp(code, true)},
      {"invite-8.bmp", t::encode_bmp(code, 8)},
      {"two.png",
       t::encode_png(t::qr_picture({invite, "https://example.invalid/"}, 160, 90), false)},
      {"other.gif", t::encode_gif(other, true)},
      {"not-utf8.png", t::encode_png(not_utf8, false)},
  };
  for (const t::FloodCase& flood : t::flood_cases) {
    seeds.emplace_back(std::string("flood-") + flood.name + (flood.jpeg ? ".jpg" : ".png"),
                       t::flood_body(flood));
  }
  const std::pair<int, int> flat_sizes[] = {{4096, 4096}, {65535, 64}, {1, 65535}, {4097, 1025}};
  for (const auto& [width, height] : flat_sizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    seeds.emplace_back("flat-" + size + ".png", t::flat_png(width, height));
    if (width <= 16383 && height <= 16383) {
      seeds.emplace_back("flat-" + size + ".webp", t::flat_webp(width, height));
    }
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tieba::GreyImage image;
  try {
    image = tieba::decode_grey(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tieba::Failure&) {
    return 0;
  }
  check(image.pixels.size() == std::size_t(image.width) * image.height);
  check(static_cast<long long>(image.pixels.size()) <= tieba::max_raster_pixels);
  const std::vector<std::string> by_zbar = tieba::invitations(tieba::scan_symbols(image));
  const std::vector<std::string> found = tieba::invitations_in(image);
  if (!by_zbar.empty()) {
    check(found == by_zbar);
  } else if (const auto by_zxing = tieba::invitations(tieba::read_qr_codes(image));
             !by_zxing.empty()) {
    check(found == by_zxing);
  }
  for (const std::string& invitation : found) {
    check(tieba::is_valid_utf8(invitation));
    check(tieba::holds_invitation(invitation));
  }
  return 0;
}
