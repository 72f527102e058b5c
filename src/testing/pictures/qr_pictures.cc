/*
 * Draws QR codes from libqrencode into RGBA pictures, on a noisy ground, on a picture the caller
 * has, or on a blank one. Each route encodes the text, works out a whole number of pixels per
 * module and a top left corner, then paints the dark modules as squares. The picture with the
 * noisy ground is built at twice the wanted size and halved at the end, which softens the module
 * edges as a camera or a scaler would.
 */
#include <qrencode.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

#include "testing/pictures/pictures.h"

namespace tieba::testing {

namespace {

// Four bytes a pixel, row after row. There is no bounds check, so x and y must lie inside the
// picture.
std::uint8_t* pixel_at(Picture& picture, int x, int y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrCode = std::unique_ptr<QRcode, QrFree>;

QrCode make_qr(const std::string& data) {
  // Version 0 lets the library pick the smallest symbol that fits. The length is passed along, so
  // a zero byte in the data does not end it.
  QrCode code(QRcode_encodeData(static_cast<int>(data.size()),
                                reinterpret_cast<const unsigned char*>(data.data()), 0,
                                QR_ECLEVEL_M));
  if (!code) throw std::runtime_error("libqrencode could not encode the data");
  return code;
}

void fill_rect(Picture& picture, int x0, int y0, int size, std::uint8_t grey, std::uint8_t a) {
  for (int y = y0; y < y0 + size; ++y) {
    for (int x = x0; x < x0 + size; ++x) set_pixel(picture, x, y, grey, grey, grey, a);
  }
}

// Modules of `module` pixels from (x0, y0), optionally with a white quiet
// zone of four modules around them.
void draw_qr(Picture& picture, const QRcode& code, int x0, int y0, int module, bool quiet_zone) {
  if (quiet_zone) {
    // With 25 modules of 4 pixels the margin is 16 and the white square 100 + 32 = 132 pixels
    // wide.
    const int margin = 4 * module;
    const int side = code.width * module + 2 * margin;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x)
        set_pixel(picture, x0 - margin + x, y0 - margin + y, 255, 255, 255);
    }
  }
  for (int y = 0; y < code.width; ++y) {
    for (int x = 0; x < code.width; ++x) {
      // The lowest bit of a module's byte says dark or light; the other bits tell what the module
      // is for. Light modules are not painted, so without a quiet zone the ground shows through
      // them.
      if (code.data[y * code.width + x] & 1) {
        fill_rect(picture, x0 + x * module, y0 + y * module, module, 0, 255);
      }
    }
  }
}

// Smooth random colour blotches with grain, like a busy photograph.
Picture make_noisy_ground(int width, int height) {
  // The knots are drawn first, then the grain pixel by pixel; another order of draws gives another
  // picture.
  std::mt19937 random(20240601);
  constexpr int cell = 48;
  // One knot more than the cells is needed on the right and below, because a pixel blends with the
  // next knot. At width 100 the last pixel is in cell 2 and reads knot 3, so 100 / 48 + 2 = 4
  // columns just suffice.
  const int cols = width / cell + 2, rows = height / cell + 2;
  std::uniform_int_distribution<int> tone(40, 220), grain(-20, 20);
  std::vector<int> knots(std::size_t(cols) * rows * 3);
  for (int& k : knots) k = tone(random);
  Picture picture = blank_picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int cx = x / cell, cy = y / cell;
      const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
      std::uint8_t* p = pixel_at(picture, x, y);
      for (int c = 0; c < 3; ++c) {
        auto knot = [&](int i, int j) { return knots[(std::size_t(j) * cols + i) * 3 + c]; };
        const double top = knot(cx, cy) * (1 - fx) + knot(cx + 1, cy) * fx;
        const double bottom = knot(cx, cy + 1) * (1 - fx) + knot(cx + 1, cy + 1) * fx;
        // The grain differs per channel, so it is coloured. Tones of 40 to 220 with grain of 20
        // stay within 20 to 240; the clamp matters once those ranges are widened.
        p[c] = static_cast<std::uint8_t>(
            std::clamp(int(top * (1 - fy) + bottom * fy) + grain(random), 0, 255));
      }
    }
  }
  return picture;
}

// The same seed every time, so each test size is made once; large grounds
// are not kept, so that they do not weigh on memory measurements.
Picture noisy_ground(int width, int height) {
  // The limit is in pixels, 16 MB of RGBA. qr_picture() asks for double sides, so its 1000 × 1000
  // picture still has its ground kept.
  if (std::size_t(width) * height > 4000000) return make_noisy_ground(width, height);
  static std::map<std::pair<int, int>, Picture> made;
  auto [at, fresh] = made.try_emplace({width, height});
  if (fresh) at->second = make_noisy_ground(width, height);
  // Returned as a copy, so codes drawn on it do not spoil the kept ground. The map has no lock:
  // call this from one thread at a time.
  return at->second;
}

Picture halve(const Picture& big) {
  Picture small = blank_picture(big.width / 2, big.height / 2);
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) {
          // k runs over the 2 × 2 block, k / 2 giving the row and k % 2 the column. Adding 2
          // before the division rounds: 0, 0, 255, 255 gives 512 / 4 = 128. An odd last row or
          // column is dropped.
          sum += big.rgba[((std::size_t(2 * y + k / 2)) * big.width + 2 * x + k % 2) * 4 + c];
        }
        pixel_at(small, x, y)[c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return small;
}

}  // namespace

Picture qr_picture(const std::vector<std::string>& data, int width, int height) {
  Picture ground = noisy_ground(2 * width, 2 * height);
  // At least one cell, so that an empty list does not divide by zero and yields the bare ground.
  const int cells = std::max<int>(1, static_cast<int>(data.size()));
  const int cell_width = ground.width / cells;
  for (int i = 0; i < static_cast<int>(data.size()); ++i) {
    const QrCode code = make_qr(data[i]);
    const int side = std::min(cell_width, ground.height) * 8 / 10;
    // The 8 is the quiet zone, four modules on both sides. One code of 25 modules in a 400 × 400
    // picture: ground 800, side 640, module 640 / 33 = 19, which halving turns into 9.5 pixels.
    // The minimum of 2 leaves a module one pixel after halving.
    const int module = std::max(2, side / (code->width + 8));
    const int extent = code->width * module;
    draw_qr(ground, *code, i * cell_width + (cell_width - extent) / 2, (ground.height - extent) / 2,
            module, true);
  }
  return halve(ground);
}

void draw_qr_code(Picture& picture, const std::string& data, int centre_x, int centre_y,
                  int module) {
  const QrCode code = make_qr(data);
  // Half the symbol without its quiet zone, which reaches four modules further out on all sides.
  const int half = code->width * module / 2;
  draw_qr(picture, *code, centre_x - half, centre_y - half, module, true);
}

Picture transparent_qr_picture(const std::string& data, int width) {
  Picture picture = blank_picture(width, width, 0, 0);
  const QrCode code = make_qr(data);
  // No room is set aside for a quiet zone here; the unpainted border takes its place. At width 200
  // and 25 modules, a module is 160 / 25 = 6 pixels and the border 25.
  const int module = std::max(2, width * 8 / 10 / code->width);
  const int offset = (width - code->width * module) / 2;
  draw_qr(picture, *code, offset, offset, module, false);
  return picture;
}

}  // namespace tieba::testing
