/*
 * Builds a synthetic photograph in layers: a random ground, codes warped onto it, then uneven
 * light, blur and grain. Both JPEG makers go through photo_with_codes, one with a single randomly
 * placed code and one with none, so the two sets share their kinds of ground and defects. One
 * generator is handed by reference from layer to layer, so adding, dropping or reordering a draw
 * changes what comes after it.
 */
#include "testing/pictures/distorted_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "testing/pictures/picture_effects.h"

namespace tieba::testing {

namespace {

// Soft colour blotches, bilinear between random knots.
Picture blotches(const PhotoLook& look, std::mt19937& random) {
  Picture picture = blank_picture(look.width, look.height);
  constexpr int cell = 64;
  // Each pixel also reads the knots to its right and below, hence the spare ones: at width 580, x
  // = 579 lies in cell 9 and reads knots 9 and 10 of 11.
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

void add_shapes(Picture& picture, std::mt19937& random) {
  // The picture must be at least 32 pixels wide, or the range from 8 to width / 4 would be
  // reversed.
  std::uniform_int_distribution<int> px(0, picture.width - 1), py(0, picture.height - 1),
      extent(8, picture.width / 4), coin(0, 2);
  for (int shape = 0; shape < 30; ++shape) {
    const int x0 = px(random), y0 = py(random), w = extent(random), h = extent(random);
    const bool round = coin(random) == 0;
    const Colour colour = random_colour(random, 0, 255);
    for (int y = y0; y < std::min(y0 + h, picture.height); ++y) {
      for (int x = x0; x < std::min(x0 + w, picture.width); ++x) {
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

// Each pixel near the code takes 3×3 samples, so edges are smoothed as a
// camera would.
void draw_code(Picture& picture, const PlacedCode& placed, const PhotoLook& look,
               std::mt19937& random) {
  const double dark = 128 - 127 * look.contrast, light = 128 + 127 * look.contrast;
  const CodeFace face(placed.data, placed.avatar, {dark, dark, dark}, {light, light, light},
                      random);
  // The quiet zone adds four modules at each end: at side 0.55 of 580 pixels, a face 33 modules
  // wide gets 319 / 41, about 7.8 pixels a module.
  const double module = placed.side * look.width / (face.width() + 8);
  double sin_a = 0, cos_a = 1;
  sine_cosine(placed.angle, sin_a, cos_a);
  const double q = placed.squash;
  // Picture offset from the centre → module coordinates: undo the
  // perspective, then the turn, then the squash and the shear.
  const double half = placed.side * look.width / 2;
  // Scaled so that flat() gives 1 - tilt_x at the right edge and 1 + tilt_x at the left. With
  // tilt_x 0.1 the right edge divides by 0.9, so a pixel there spans more modules and the code
  // looks smaller.
  const double gx = placed.tilt_x / half, gy = placed.tilt_y / half;
  const double ux = (cos_a + placed.shear * sin_a / q) / module;
  const double uy = (sin_a - placed.shear * cos_a / q) / module;
  const double vx = -sin_a / (q * module), vy = cos_a / (q * module);
  const double cx = placed.centre_x * look.width, cy = placed.centre_y * look.height;
  const double centre = face.width() / 2.0, step = std::abs(ux) + std::abs(uy);
  const double widening =
      1 / std::max(0.3, 1 - 1.5 * (std::abs(placed.tilt_x) + std::abs(placed.tilt_y)));
  // Half the side of the square of pixels to visit. A turned square reaches about 0.71 of its side
  // from its centre, so 0.75 leaves some room before shear, squash and perspective are added.
  const double reach =
      module * (face.width() + 8) * (0.75 + std::abs(placed.shear)) * std::max(1.0, q) * widening;
  auto flat = [&](double X, double Y) { return 1 - gx * X - gy * Y; };
  auto u_of = [&](double X, double Y, double w) { return (ux * X + uy * Y) / w + centre; };
  auto v_of = [&](double X, double Y, double w) { return (vx * X + vy * Y) / w + centre; };
  for (int y = std::max(0, int(cy - reach)); y < std::min(look.height, int(cy + reach)); ++y) {
    for (int x = std::max(0, int(cx - reach)); x < std::min(look.width, int(cx + reach)); ++x) {
      const double X = x + 0.5 - cx, Y = y + 0.5 - cy, w = flat(X, Y);
      // Towards w = 0 the perspective division runs to infinity, and past it the code would appear
      // mirrored.
      if (w < 0.25) continue;
      const double u0 = u_of(X, Y, w), v0 = v_of(X, Y, w), margin = step / (w * w) + 1;
      if (!face.covers(u0, v0, margin)) continue;
      // The pixel is written only after all nine samples, so those that miss the code blend in the
      // ground as it was.
      const std::uint8_t* old = at(picture, x, y);
      Colour sum{};
      for (int s = 0; s < 9; ++s) {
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

// Uneven light: a linear fall-off in a direction drawn from the seed.
void shade(Picture& picture, double depth, std::mt19937& random) {
  if (depth <= 0) return;
  double uy = 0, ux = 1;
  sine_cosine(between(random, -180, 180), uy, ux);
  const double span = std::abs(ux) * picture.width + std::abs(uy) * picture.height;
  // The smallest projection over the corners, so the factor runs from 1 down to 1 - depth in any
  // direction: with ux = -1 and uy = 0 on 580 pixels, low is -580 and x = 0 gets the full depth.
  const double low = std::min(0.0, ux * picture.width) + std::min(0.0, uy * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double factor = 1 - depth * (ux * x + uy * y - low) / span;
      std::uint8_t* p = at(picture, x, y);
      paint(picture, x, y, {p[0] * factor, p[1] * factor, p[2] * factor});
    }
  }
}

}  // namespace

PlacedCode turned_code(const std::string& data, double centre_y) {
  return {.data = data, .centre_y = centre_y, .side = 0.55, .angle = 45};
}

// Where codes overlap, the later one covers the earlier. Grain comes after the blur, which would
// otherwise smooth it away.
Picture photo_with_codes(const std::vector<PlacedCode>& codes, const PhotoLook& look) {
  std::mt19937 random(look.seed);
  Picture picture = ground(look, random);
  for (const PlacedCode& code : codes) draw_code(picture, code, look, random);
  shade(picture, look.shade, random);
  blur(picture, look.blur);
  add_grain(picture, random);
  return picture;
}

HardPicture hard_invitation(unsigned seed) {
  std::mt19937 random(seed);
  auto draw = [&](double low, double high) { return between(random, low, high); };
  const std::string data = invitation_text(random);
  // Braced initialisers are evaluated left to right, so the order of these fields is the order of
  // the draws.
  PlacedCode code{.data = data,
                  .side = draw(0.2, 0.7),
                  .angle = draw(-180, 180),
                  .shear = draw(-0.3, 0.3),
                  .squash = draw(0.65, 1),
                  .tilt_x = draw(-0.1, 0.1),
                  .tilt_y = draw(-0.1, 0.1)};
  const double widening = 1 + std::abs(code.tilt_x) + std::abs(code.tilt_y);
  // Keeps the code inside the picture where it fits. Untilted with side 0.4, reach_x is 0.3 and
  // centre_x falls in 0.3 to 0.7; with side 0.7, reach_x is above 0.5 and both bounds become 0.5.
  // The factor 580 / 776 turns a share of the width into one of the height and must match
  // PhotoLook's default size.
  const double reach_x = code.side * 0.75 * widening, reach_y = reach_x * 580 / 776;
  code.centre_x = draw(std::min(0.5, reach_x), std::max(0.5, 1 - reach_x));
  code.centre_y = draw(std::min(0.5, reach_y), std::max(0.5, 1 - reach_y));
  const PhotoLook look{
      .seed = seed + 1000, .blur = draw(0, 2.6), .contrast = draw(0.3, 1), .shade = draw(0, 0.6)};
  const int quality = 40 + int(random() % 36);
  return {data, encode_jpeg(photo_with_codes({code}, look), quality)};
}

std::string photo_without_code(unsigned index) {
  // Blur and shade cycle with periods 3 and 4: index 7 gets blur 0.5, shade 0.45 and quality 57.
  const PhotoLook look{
      .seed = 5000u + index, .blur = (index % 3) * 0.5, .shade = (index % 4) * 0.15};
  return encode_jpeg(photo_with_codes({}, look), 50 + index % 26);
}

}  // namespace tieba::testing
