/*
 * Supplies the arithmetic, random draws, code modules and pixel filters that the drawing rests on.
 * A CodeFace encodes its text once, when it is built, and then answers lookups in module units
 * without changing, so a caller can sample it at any scale, asking first whether a point is
 * covered and then for its colour. The filters work in place on the colour channels and leave
 * alpha alone.
 */
#include "testing/pictures/picture_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace tieba::testing {

namespace {

// Takes distances from the centre, so one corner stands for all four. With half = 10 the corner
// radius is 3: (9, 9) gives 2² + 2² = 8, inside 9, while (9.5, 9.5) gives 12.5 and falls outside.
bool rounded_inside(double du, double dv, double half) {
  const double corner = 0.3 * half;
  const double ex = std::max(0.0, du - (half - corner)), ey = std::max(0.0, dv - (half - corner));
  return du <= half && dv <= half && ex * ex + ey * ey <= corner * corner;
}

}  // namespace

double series_exp(double x) {
  const bool negative = x < 0;
  // For a negative x the terms would alternate in sign and cancel, losing digits, so the series
  // runs on the positive value and the reciprocal is returned.
  if (negative) x = -x;
  double term = 1, sum = 1;
  for (int n = 1; n < 60; ++n) sum += term *= x / n;
  return negative ? 1 / sum : sum;
}

void sine_cosine(double degrees, double& sine, double& cosine) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  const double x = degrees * std::numbers::pi / 180;
  double term_s = x, term_c = 1;
  sine = x, cosine = 1;
  for (int n = 1; n < 20; ++n) {
    // Each term follows from the one before: the first pass gives -x³/6 and -x²/2. The angle has
    // been brought within ±180 degrees, so x is at most pi in size and the terms soon vanish.
    term_s *= -x * x / ((2 * n) * (2 * n + 1));
    term_c *= -x * x / ((2 * n - 1) * (2 * n));
    sine += term_s;
    cosine += term_c;
  }
}

double between(std::mt19937& random, double low, double high) {
  // A 32-bit draw divided by 2³² stays below 1, which keeps `high` out of reach.
  return low + (high - low) * (random() / 4294967296.0);
}

Colour random_colour(std::mt19937& random, int low, int high) {
  std::uniform_int_distribution<int> tone(low, high);
  // Braces evaluate their elements from left to right, so red, green and blue take their draws in
  // that order; arguments of a function call would have no fixed order.
  return {double(tone(random)), double(tone(random)), double(tone(random))};
}

std::string invitation_text(std::mt19937& random) {
  static const char group_chars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string data = "https://weixin.qq.com/g/";
  // There are 64 characters before the terminating zero, so the remainder never picks that zero,
  // and each character is equally likely.
  for (int n = 12 + random() % 16; n > 0; --n) data += group_chars[random() % 64];
  return data;
}

std::uint8_t* at(Picture& picture, int x, int y) {
  // Widened before multiplying so that large pictures do not overflow int. Nothing checks x and y.
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

void paint(Picture& picture, int x, int y, const Colour& colour) {
  std::uint8_t* p = at(picture, x, y);
  // The clamp must come before the cast, since converting a double outside the byte's range is
  // undefined.
  for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::clamp(colour[c], 0.0, 255.0));
}

std::unique_ptr<QRcode, QrFree> encode_qr(const std::string& data) {
  // Version 0 lets libqrencode choose the smallest symbol that holds the data. A null result, as
  // for empty or overlong data, becomes an exception, so CodeFace can use the pointer unchecked.
  std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
  if (!code) throw std::runtime_error("libqrencode could not encode the data");
  return code;
}

CodeFace::CodeFace(const std::string& data, bool avatar, const Colour& dark, const Colour& light,
                   std::mt19937& random)
    : code_(encode_qr(data)), width_(code_->width), avatar_(avatar), dark_(dark), light_(light) {
  // Drawn even without an avatar, so that the flag does not shift the caller's later draws.
  for (Colour& tile : tiles_) tile = random_colour(random);
}

bool CodeFace::covers(double u, double v, double margin) const {
  const double low = -4 - margin, high = width_ + 4 + margin;
  return u >= low && v >= low && u < high && v < high;
}

Colour CodeFace::colour(double u, double v) const {
  // The blob spans a fifth of the code plus a light rim. For 25 modules the centre is 12.5 and the
  // tiles reach from 10 to 15, the rim from 9.2 to 15.8.
  const double half = 0.1 * width_, border = 0.8, c = width_ / 2.0;
  const double du = std::abs(u - c), dv = std::abs(v - c);
  if (avatar_ && du <= half + border && dv <= half + border &&
      rounded_inside(du, dv, half + border)) {
    if (!rounded_inside(du, dv, half)) return light_;
    // Splits the blob into thirds: with 25 modules, u = 11 gives 0.6 and tile 0, u = 12.5 gives
    // 1.5 and tile 1. The clamp keeps u = 15, which gives 3, in the last tile.
    const int tu = std::clamp(int((u - c + half) / (2 * half) * 3), 0, 2);
    const int tv = std::clamp(int((v - c + half) / (2 * half) * 3), 0, 2);
    return tiles_[tv * 3 + tu];
  }
  // floor, not a plain cast, because a cast would turn -0.5 into 0 and stretch the first modules
  // into the quiet zone. Bit 0 of a libqrencode module is its darkness.
  const int x = int(std::floor(u)), y = int(std::floor(v));
  const bool module =
      x >= 0 && y >= 0 && x < width_ && y < width_ && (code_->data[y * width_ + x] & 1);
  return module ? dark_ : light_;
}

// Along each row, then down each column. Rows of one channel are kept
// together so that the inner loops run over neighbouring pixels.
void blur(Picture& picture, double sigma) {
  if (sigma <= 0) return;
  const int radius = int(std::ceil(3 * sigma)), width = picture.width, height = picture.height;
  std::vector<float> kernel(2 * radius + 1);
  float total = 0;
  for (int i = -radius; i <= radius; ++i) {
    total += kernel[i + radius] = float(series_exp(-i * i / (2 * sigma * sigma)));
  }
  // The kernel is cut off at three sigma, so it is scaled to add up to 1; otherwise flat areas
  // would darken or brighten.
  for (float& k : kernel) k /= total;
  auto row_of = [&](std::vector<float>& planes, int y, int c) {
    return planes.data() + (std::size_t(y) * 3 + c) * width;
  };
  std::vector<float> across(std::size_t(width) * height * 3), line(width + 2 * radius);
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < 3; ++c) {
      for (int x = -radius; x < width + radius; ++x) {
        // The edge pixel is repeated `radius` times at both ends, so the loop below can read
        // line[x + k] without a bounds check.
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
        const float* in = row_of(across, std::clamp(y + k - radius, 0, height - 1), c);
        for (int x = 0; x < width; ++x) sums[x] += kernel[k] * in[x];
      }
      for (int x = 0; x < width; ++x) {
        // The picture may be overwritten now, because this pass reads only from `across`. Adding
        // 0.5 rounds instead of truncating.
        at(picture, x, y)[c] = static_cast<std::uint8_t>(std::clamp(sums[x] + 0.5f, 0.0f, 255.0f));
      }
    }
  }
}

void add_grain(Picture& picture, std::mt19937& random, int amplitude) {
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const std::uint32_t draw = random();
    for (int c = 0; c < 3; ++c) {
      // One draw serves three channels, a byte each. Amplitude 2 takes the byte modulo 5 and
      // subtracts 2: a byte of 13 gives 3 - 2 = 1.
      const int noise = int((draw >> (8 * c)) & 0xFF) % (2 * amplitude + 1) - amplitude;
      picture.rgba[i + c] =
          static_cast<std::uint8_t>(std::clamp(picture.rgba[i + c] + noise, 0, 255));
    }
  }
}

}  // namespace tieba::testing
