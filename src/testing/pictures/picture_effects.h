// The drawing and the camera effects that the generated photo-like sets
// share. The arithmetic is plain double arithmetic with sines and
// exponentials computed here, and the randomness comes from std::mt19937
// alone, so that the same draws make the same pixels in every build.
#pragma once

#include <qrencode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "testing/pictures/pictures.h"

namespace tieba::testing {

using Colour = std::array<double, 3>;

// By its series, for |x| up to about 10.
double series_exp(double x);
// Of an angle in degrees.
void sine_cosine(double degrees, double& sine, double& cosine);
// Uniform in [low, high), from one draw.
double between(std::mt19937& random, double low, double high);
Colour random_colour(std::mt19937& random, int low = 30, int high = 230);

// A group invitation link with 12 to 27 characters of its own.
std::string invitation_text(std::mt19937& random);

std::uint8_t* at(Picture& picture, int x, int y);
// Each channel clamped to 0..255 and truncated.
void paint(Picture& picture, int x, int y, const Colour& colour);

struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
// 8-bit mode, level M.
std::unique_ptr<QRcode, QrFree> encode_qr(const std::string& data);

// A code's modules, its four-module quiet zone and, over the centre, a tiled
// rounded blob as group codes have, in module units: (0, 0) is the top left
// corner of the first module.
class CodeFace {
 public:
  // The avatar's tiles are drawn from `random`.
  CodeFace(const std::string& data, bool avatar, const Colour& dark, const Colour& light,
           std::mt19937& random);
  int width() const { return width_; }  // in modules, without the quiet zone
  bool covers(double u, double v, double margin = 0) const;
  Colour colour(double u, double v) const;

 private:
  std::unique_ptr<QRcode, QrFree> code_;
  int width_;
  bool avatar_;
  Colour dark_, light_;
  std::array<Colour, 9> tiles_;
};

// Gaussian of standard deviation sigma over the colour channels, edges clamped.
void blur(Picture& picture, double sigma);

// Noise of up to ±amplitude a channel, uniform.
void add_grain(Picture& picture, std::mt19937& random, int amplitude = 8);

}  // namespace tieba::testing
