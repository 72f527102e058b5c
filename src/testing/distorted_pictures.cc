/*
 * Draws synthetic photographs holding QR codes with known text, place and distortion.
 * photo_with_codes runs the steps in a fixed order: ground, codes, shading, blur, grain. The steps
 * that need chance share one generator by reference, so a draw added, dropped or moved changes
 * what later steps paint for the same seed. hard_invitation chooses text, pose and look from a
 * generator of its own, photo_without_code runs the same steps with no code, and both end in a
 * JPEG.
 */
#include "testing/distorted_pictures.h"

#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>

namespace tieba::testing {

namespace {

using Colour = std::array<double, 3>;

// Sines, cosines and exponentials by their series, so that no library's
// rounding enters the pixels.
double series_exp(double x) {  // for |x| up to about 10
  // The series is summed for |x| and inverted for a negative x, because terms of alternating sign
  // would cancel and lose digits: exp(-2) is 1 / 7.389 = 0.135.
  const bool negative = x < 0;
  if (negative) x = -x;
  double term = 1, sum = 1;
  // `term` is multiplied before it is added, so at step n it holds x^n / n!.
  for (int n = 1; n < 60; ++n) sum += term *= x / n;
  return negative ? 1 / sum : sum;
}

// Of an angle in degrees.
void sine_cosine(double degrees, double& sine, double& cosine) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  // The angle is now within ±180 degrees, so |x| is at most pi and the 19 steps below leave a
  // negligible remainder.
  const double x = degrees * std::numbers::pi / 180;
  double term_s = x, term_c = 1;
  sine = x, cosine = 1;
  for (int n = 1; n < 20; ++n) {
    // Each term comes from the one before: x becomes -x³/6 through the factor -x² / (2 · 3), so no
    // power or factorial is formed.
    term_s *= -x * x / ((2 * n) * (2 * n + 1));
    term_c *= -x * x / ((2 * n - 1) * (2 * n));
    sine += term_s;
    cosine += term_c;
  }
}

// Uniform in [low, high), from one draw.
double between(std::mt19937& random, double low, double high) {
  // The divisor is 2^32, one more than the largest draw, so the fraction stays below 1; a draw of
  // 2147483648 gives the midpoint.
  return low + (high - low) * (random() / 4294967296.0);
}

// libqrencode allocates the code and its data, so they go back through QRcode_free, not delete.
struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

std::unique_ptr<QRcode, QrFree> encode_qr(const std::string& data) {
  // Version 0 lets the library take the smallest symbol that holds the data, so the code's width
  // grows with the text.
  std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
  if (!code) throw std::runtime_error("libqrencode could not encode the data");
  return code;
}

// Four bytes a pixel, row by row. Nothing checks the range: callers keep x and y inside the
// picture.
std::uint8_t* at(Picture& picture, int x, int y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

Colour random_colour(std::mt19937& random, int low = 30, int high = 230) {
  std::uniform_int_distribution<int> tone(low, high);
  return {double(tone(random)), double(tone(random)), double(tone(random))};
}

// Clamps before the cast, since converting a double outside the byte's range is undefined. The
// fraction is cut off, and alpha keeps its value.
void paint(Picture& picture, int x, int y, const Colour& colour) {
  std::uint8_t* p = at(picture, x, y);
  for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::clamp(colour[c], 0.0, 255.0));
}

// Soft colour blotches, bilinear between random knots.
Picture blotches(const PhotoLook& look, std::mt19937& random) {
  Picture picture = blank_picture(look.width, look.height);
  constexpr int cell = 64;
  // Two extra knots because the last pixel also reads the knot after its cell: at width 580 the
  // last x, 579, lies in cell 9 and needs knot 10, so 11 columns.
  const int cols = look.width / cell + 2;
  std::vector<Colour> knots(std::size_t(cols) * (look.height / cell + 2));
  for (Colour& knot : knots) knot = random_colour(random, 40, 220);
  auto knot = [&](int i, int j, int c) { return knots[std::size_t(j) * cols + i][c]; };
  for (int y = 0; y < look.height; ++y) {
    for (int x = 0; x < look.width; ++x) {
      const int i = x / cell, j = y / cell;
      const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
      Colour colour;
      for (int c = 0; c < 3; ++c) {
        colour[c] = (knot(i, j, c) * (1 - fx) + knot(i + 1, j, c) * fx) * (1 - fy) +
                    (knot(i, j + 1, c) * (1 - fx) + knot(i + 1, j + 1, c) * fx) * fy;
      }
      paint(picture, x, y, colour);
    }
  }
  return picture;
}

// Thirty filled boxes or ellipses, cut off at the right and bottom edges. Both extents are drawn
// from 8 to a quarter of the width, so the picture has to be at least 32 pixels wide.
void add_shapes(Picture& picture, std::mt19937& random) {
  std::uniform_int_distribution<int> px(0, picture.width - 1), py(0, picture.height - 1),
      extent(8, picture.width / 4), coin(0, 2);
  for (int shape = 0; shape < 30; ++shape) {
    const int x0 = px(random), y0 = py(random), w = extent(random), h = extent(random);
    const bool round = coin(random) == 0;
    const Colour colour = random_colour(random, 0, 255);
    for (int y = y0; y < std::min(y0 + h, picture.height); ++y) {
      for (int x = x0; x < std::min(x0 + w, picture.width); ++x) {
        // Offsets from the shape's centre in units of its half extents, so the ellipse inscribed
        // in the box is the unit circle.
        const double dx = (x - x0 - w / 2.0) / (w / 2.0), dy = (y - y0 - h / 2.0) / (h / 2.0);
        if (!round || dx * dx + dy * dy <= 1) paint(picture, x, y, colour);
      }
    }
  }
}

// Rows of dark dashes, like the text of a screenshot.
void add_text_rows(Picture& picture, std::mt19937& random) {
  std::uniform_int_distribution<int> dash(3, 14), first(10, 50);
  for (int row = first(random); row + 10 < picture.height; row += 24) {
    // The step is a draw separate from the dash's length, so gaps vary and dashes may touch: a
    // length of 3 and a step of 17 leave 14 light pixels, a length of 14 and a step of 6 overlap.
    for (int x = 12; x + 16 < picture.width; x += dash(random) + 3) {
      const int length = dash(random);
      for (int y = row; y < row + 10; ++y) {
        for (int i = 0; i < length && x + i < picture.width; ++i) {
          paint(picture, x + i, y, {20, 20, 20});
        }
      }
    }
  }
}

// The edges that a photograph or a screenshot has: hard-edged shapes on the
// blotches and, on a third of the grounds, text.
Picture ground(const PhotoLook& look, std::mt19937& random) {
  Picture picture = blotches(look, random);
  add_shapes(picture, random);
  if (random() % 3 == 0) add_text_rows(picture, random);
  return picture;
}

// A code's modules, its quiet zone and its avatar, in module units.
class CodeFace {
 public:
  CodeFace(const PlacedCode& placed, const PhotoLook& look, std::mt19937& random)
      : code_(encode_qr(placed.data)), width_(code_->width), avatar_(placed.avatar) {
    // Contrast spreads both greys evenly about 128: 1 gives 1 and 255, 0.3 gives about 90 and 166.
    dark_ = 128 - 127 * look.contrast;
    light_ = 128 + 127 * look.contrast;
    // Drawn even when there is no avatar, so switching it on or off does not shift the random
    // numbers of later steps.
    for (Colour& tile : tiles_) tile = random_colour(random);
  }
  int width() const { return width_; }
  // Whether a point lies on the code or its quiet zone of 4 modules a side: for 29 modules, from
  // -4 up to but not including 33. `margin` widens the square for the coarse test in draw_code.
  bool covers(double u, double v, double margin = 0) const {
    const double low = -4 - margin, high = width_ + 4 + margin;
    return u >= low && v >= low && u < high && v < high;
  }
  // The avatar covers the modules under it: a rounded square reaching a tenth of the width from
  // the centre, then a light rim of 0.8 module. At 29 modules that is 2.9, and 3.7 with the rim.
  Colour colour(double u, double v) const {
    const double half = 0.1 * width_, border = 0.8, c = width_ / 2.0;
    const double du = std::abs(u - c), dv = std::abs(v - c);
    if (avatar_ && du <= half + border && dv <= half + border &&
        rounded_inside(du, dv, half + border)) {
      if (!rounded_inside(du, dv, half)) return {light_, light_, light_};
      // Maps the avatar's width to 0 to 3 and cuts it to a tile column; the clamp keeps the far
      // edge, exactly 3, in the last tile.
      const int tu = std::clamp(int((u - c + half) / (2 * half) * 3), 0, 2);
      const int tv = std::clamp(int((v - c + half) / (2 * half) * 3), 0, 2);
      return tiles_[tv * 3 + tu];
    }
    // floor, not a bare cast: a cast would turn -0.5 into 0 and draw the first module's colour
    // into the quiet zone.
    const int x = int(std::floor(u)), y = int(std::floor(v));
    // Only the lowest bit of libqrencode's module byte says dark or light; the others describe the
    // module's role.
    const bool module =
        x >= 0 && y >= 0 && x < width_ && y < width_ && (code_->data[y * width_ + x] & 1);
    const double grey = module ? dark_ : light_;
    return {grey, grey, grey};
  }

 private:
  // Takes distances from the centre, so one corner stands for all four. ex and ey are non-zero
  // only beyond the corner arc's centre, where the point must lie within the arc's radius.
  static bool rounded_inside(double du, double dv, double half) {
    const double corner = 0.3 * half;
    const double ex = std::max(0.0, du - (half - corner)), ey = std::max(0.0, dv - (half - corner));
    return du <= half && dv <= half && ex * ex + ey * ey <= corner * corner;
  }
  // Has to stay declared before width_, whose initialiser reads code_->width: members are
  // initialised in declaration order.
  std::unique_ptr<QRcode, QrFree> code_;
  int width_;
  bool avatar_;
  double dark_ = 0, light_ = 255;
  std::array<Colour, 9> tiles_;
};

// Each pixel near the code takes 3×3 samples, so edges are smoothed as a
// camera would.
void draw_code(Picture& picture, const PlacedCode& placed, const PhotoLook& look,
               std::mt19937& random) {
  const CodeFace face(placed, look, random);
  // `side` includes the quiet zone, hence the 8: a side of 0.55 on 580 pixels is 319 pixels, or
  // 8.6 a module for a code of 29.
  const double module = placed.side * look.width / (face.width() + 8);
  double sin_a = 0, cos_a = 1;
  sine_cosine(placed.angle, sin_a, cos_a);
  const double q = placed.squash;
  // Picture offset from the centre → module coordinates: undo the
  // perspective, then the turn, then the squash and the shear.
  const double half = placed.side * look.width / 2;
  // Scaled so that the divisor w changes by the tilt at half a side from the centre: tilt_x 0.1
  // gives w = 0.9 there on the right and 1.1 on the left.
  const double gx = placed.tilt_x / half, gy = placed.tilt_y / half;
  // With X' and Y' the offset turned back by the angle, v is Y' / (q · module) and u is X' /
  // module - shear · v; these are the factors of X and Y in that.
  const double ux = (cos_a + placed.shear * sin_a / q) / module;
  const double uy = (sin_a - placed.shear * cos_a / q) / module;
  const double vx = -sin_a / (q * module), vy = cos_a / (q * module);
  const double cx = placed.centre_x * look.width, cy = placed.centre_y * look.height;
  const double centre = face.width() / 2.0, step = std::abs(ux) + std::abs(uy);
  const double widening =
      1 / std::max(0.3, 1 - 1.5 * (std::abs(placed.tilt_x) + std::abs(placed.tilt_y)));
  // Half the side of the box of pixels to visit. The 0.75 covers the half diagonal of a turned
  // square, 0.707 of its side; shear, squash and perspective enlarge it.
  const double reach =
      module * (face.width() + 8) * (0.75 + std::abs(placed.shear)) * std::max(1.0, q) * widening;
  auto flat = [&](double X, double Y) { return 1 - gx * X - gy * Y; };
  auto u_of = [&](double X, double Y, double w) { return (ux * X + uy * Y) / w + centre; };
  auto v_of = [&](double X, double Y, double w) { return (vx * X + vy * Y) / w + centre; };
  for (int y = std::max(0, int(cy - reach)); y < std::min(look.height, int(cy + reach)); ++y) {
    for (int x = std::max(0, int(cx - reach)); x < std::min(look.width, int(cx + reach)); ++x) {
      const double X = x + 0.5 - cx, Y = y + 0.5 - cy, w = flat(X, Y);
      // Near w = 0 the division sends coordinates towards infinity, and below 0 it mirrors them,
      // so such pixels are left alone.
      if (w < 0.25) continue;
      // A pixel spans more modules as w falls, by about 1 / w², so the margin grows alike and
      // border pixels still get sampled.
      const double u0 = u_of(X, Y, w), v0 = v_of(X, Y, w), margin = step / (w * w) + 1;
      if (!face.covers(u0, v0, margin)) continue;
      const std::uint8_t* old = at(picture, x, y);
      Colour sum{};
      for (int s = 0; s < 9; ++s) {
        // Nine samples a third of a pixel apart: s = 5 lies a third to the right on the middle
        // row. Samples off the code take the old pixel, so an edge pixel with three of them keeps
        // a third of its ground.
        const double sx = X + (s % 3 - 1) / 3.0, sy = Y + (s / 3 - 1) / 3.0, sw = flat(sx, sy);
        const double u = u_of(sx, sy, sw), v = v_of(sx, sy, sw);
        const Colour sample = face.covers(u, v)
                                  ? face.colour(u, v)
                                  : Colour{double(old[0]), double(old[1]), double(old[2])};
        for (int c = 0; c < 3; ++c) sum[c] += sample[c] / 9;
      }
      paint(picture, x, y, sum);
    }
  }
}

// Gaussian over the colour channels: along each row, then down each column,
// edges clamped. Rows of one channel are kept together so that the inner
// loops run over neighbouring pixels.
void blur(Picture& picture, double sigma) {
  if (sigma <= 0) return;
  // Weights beyond three sigma are negligible: sigma 2.6 gives a radius of 8 and 17 weights.
  const int radius = int(std::ceil(3 * sigma)), width = picture.width, height = picture.height;
  std::vector<float> kernel(2 * radius + 1);
  float total = 0;
  for (int i = -radius; i <= radius; ++i) {
    total += kernel[i + radius] = float(series_exp(-i * i / (2 * sigma * sigma)));
  }
  // The weights must sum to 1, or the blur would brighten or darken even areas.
  for (float& k : kernel) k /= total;
  auto row_of = [&](std::vector<float>& planes, int y, int c) {
    return planes.data() + (std::size_t(y) * 3 + c) * width;
  };
  // `line` has `radius` extra pixels at each end, filled with the edge's value, so the inner loop
  // needs no clamp. `across` starts at zero because the row pass adds into it.
  std::vector<float> across(std::size_t(width) * height * 3), line(width + 2 * radius);
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < 3; ++c) {
      for (int x = -radius; x < width + radius; ++x) {
        line[x + radius] = at(picture, std::clamp(x, 0, width - 1), y)[c];
      }
      float* out = row_of(across, y, c);
      for (int k = 0; k <= 2 * radius; ++k) {
        for (int x = 0; x < width; ++x) out[x] += kernel[k] * line[x + k];
      }
    }
  }
  std::vector<float> sums(width);
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < 3; ++c) {
      std::fill(sums.begin(), sums.end(), 0.0f);
      for (int k = 0; k <= 2 * radius; ++k) {
        // The column pass reads only `across`, which is complete by now, so the result can
        // overwrite the picture in place.
        const float* in = row_of(across, std::clamp(y + k - radius, 0, height - 1), c);
        for (int x = 0; x < width; ++x) sums[x] += kernel[k] * in[x];
      }
      for (int x = 0; x < width; ++x) {
        at(picture, x, y)[c] = static_cast<std::uint8_t>(std::clamp(sums[x] + 0.5f, 0.0f, 255.0f));
      }
    }
  }
}

// Uneven light: a linear fall-off in a direction drawn from the seed.
void shade(Picture& picture, double depth, std::mt19937& random) {
  // Returns before the draw, so a look without shade also gets other grain than the same seed with
  // shade.
  if (depth <= 0) return;
  double uy = 0, ux = 1;
  sine_cosine(between(random, -180, 180), uy, ux);
  // `low` and `span` are the least value and the extent of ux · x + uy · y over the picture, so
  // the factor falls from 1 to 1 - depth in whichever direction the light runs.
  const double span = std::abs(ux) * picture.width + std::abs(uy) * picture.height;
  const double low = std::min(0.0, ux * picture.width) + std::min(0.0, uy * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double factor = 1 - depth * (ux * x + uy * y - low) / span;
      std::uint8_t* p = at(picture, x, y);
      paint(picture, x, y, {p[0] * factor, p[1] * factor, p[2] * factor});
    }
  }
}

// Sensor noise of up to ±8 a channel.
void add_grain(Picture& picture, std::mt19937& random) {
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const std::uint32_t draw = random();
    for (int c = 0; c < 3; ++c) {
      // One draw serves three channels, a byte each, and the remainder by 17 gives 0 to 16: byte
      // 100 leaves 15, so +7.
      const int noise = int((draw >> (8 * c)) & 0xFF) % 17 - 8;
      picture.rgba[i + c] =
          static_cast<std::uint8_t>(std::clamp(picture.rgba[i + c] + noise, 0, 255));
    }
  }
}

}  // namespace

PlacedCode turned_code(const std::string& data, double centre_y) {
  // Fields not named keep PlacedCode's defaults.
  return {.data = data, .centre_y = centre_y, .side = 0.55, .angle = 45};
}

Picture photo_with_codes(const std::vector<PlacedCode>& codes, const PhotoLook& look) {
  std::mt19937 random(look.seed);
  Picture picture = ground(look, random);
  for (const PlacedCode& code : codes) draw_code(picture, code, look, random);
  // Shade and blur come after the codes so that code and ground share one light and focus; grain
  // comes last, or the blur would smooth it away.
  shade(picture, look.shade, random);
  blur(picture, look.blur);
  add_grain(picture, random);
  return picture;
}

HardPicture hard_invitation(unsigned seed) {
  std::mt19937 random(seed);
  auto draw = [&](double low, double high) { return between(random, low, high); };
  static const char group_chars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string data = "https://weixin.qq.com/g/";
  // 12 to 27 characters, from an alphabet of 64.
  for (int n = 12 + random() % 16; n > 0; --n) data += group_chars[random() % 64];
  // Braced initialisers are evaluated left to right, so the draws follow the fields; reordering
  // them changes the picture for a seed.
  PlacedCode code{.data = data,
                  .side = draw(0.2, 0.7),
                  .angle = draw(-180, 180),
                  .shear = draw(-0.3, 0.3),
                  .squash = draw(0.65, 1),
                  .tilt_x = draw(-0.1, 0.1),
                  .tilt_y = draw(-0.1, 0.1)};
  const double widening = 1 + std::abs(code.tilt_x) + std::abs(code.tilt_y);
  // Keeps the turned code inside the picture. The ratio turns a share of the width into a share of
  // the height, for a picture 580 wide and 776 high.
  const double reach_x = code.side * 0.75 * widening, reach_y = reach_x * 580 / 776;
  // min and max keep the range valid when the code is too large to move: side 0.7 with both tilts
  // at 0.1 reaches 0.63, so the centre is fixed at 0.5.
  code.centre_x = draw(std::min(0.5, reach_x), std::max(0.5, 1 - reach_x));
  code.centre_y = draw(std::min(0.5, reach_y), std::max(0.5, 1 - reach_y));
  const PhotoLook look{
      .seed = seed + 1000, .blur = draw(0, 2.6), .contrast = draw(0.3, 1), .shade = draw(0, 0.6)};
  const int quality = 40 + int(random() % 36);
  return {data, encode_jpeg(photo_with_codes({code}, look), quality)};
}

std::string photo_without_code(unsigned index) {
  // Blur cycles through 0, 0.5 and 1 and shade through 0 to 0.45, so the pairs repeat after 12
  // indexes, while the seed still gives each its own ground.
  const PhotoLook look{
      .seed = 5000u + index, .blur = (index % 3) * 0.5, .shade = (index % 4) * 0.15};
  return encode_jpeg(photo_with_codes({}, look), 50 + index % 26);
}

}  // namespace tieba::testing
