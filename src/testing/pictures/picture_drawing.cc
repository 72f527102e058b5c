/*
 * Puts flat shapes, strokes, code faces and photo tiles into a picture held in memory. The shapes
 * and faces are clipped to the picture before a pixel is touched, and writing is built from filled
 * rectangles, so all of them may hang over an edge. Reading a single pixel is not checked, so its
 * caller must stay inside. Only the three colour channels are written; alpha stays as it was.
 */
#include "testing/pictures/picture_drawing.h"

#include <algorithm>

#include "testing/pictures/distorted_pictures.h"

namespace tieba::testing {

// The weights add up to 1, so a grey keeps its own value.
double luma(const Colour& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

Colour mixed(const Colour& a, const Colour& b, double share_of_b) {
  return {a[0] + (b[0] - a[0]) * share_of_b, a[1] + (b[1] - a[1]) * share_of_b,
          a[2] + (b[2] - a[2]) * share_of_b};
}

// The colour's hue at the given luma.
Colour at_luma(const Colour& c, double target) {
  // The floor of 1 prevents a division by zero; black stays black whatever the target. Results can
  // exceed 255: pure blue has luma 29.07, and at target 128 its blue becomes about 1123, which
  // paint clamps.
  const double l = std::max(1.0, luma(c));
  return {c[0] * target / l, c[1] * target / l, c[2] * target / l};
}

Colour pixel_colour(Picture& picture, int x, int y) {
  const std::uint8_t* p = at(picture, x, y);
  return {double(p[0]), double(p[1]), double(p[2])};
}

void fill(Picture& picture, int x0, int y0, int width, int height, const Colour& colour) {
  // The bounds are the overlap of rectangle and picture: x0 = -5 with width 20 paints columns 0 to
  // 14. A width or height of zero or less paints nothing.
  for (int y = std::max(0, y0); y < std::min(picture.height, y0 + height); ++y) {
    for (int x = std::max(0, x0); x < std::min(picture.width, x0 + width); ++x) {
      paint(picture, x, y, colour);
    }
  }
}

void paste(Picture& picture, const Picture& part, int x0, int y0) {
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      if (x0 + x < 0 || y0 + y < 0 || x0 + x >= picture.width || y0 + y >= picture.height) continue;
      // The part's alpha is not looked at, so transparent pixels are pasted as opaque colour.
      const std::uint8_t* p = part.rgba.data() + (std::size_t(y) * part.width + x) * 4;
      paint(picture, x0 + x, y0 + y, {double(p[0]), double(p[1]), double(p[2])});
    }
  }
}

// A sign of writing: three to six strokes across or down a square cell.
void glyph(Picture& picture, int x, int y, int size, const Colour& ink, std::mt19937& random) {
  const int stroke = std::max(2, size / 11);
  for (int n = 3 + int(random() % 4); n > 0; --n) {
    // size must be at least 2, because size / 2 is a divisor here. For size 42, start is 0 to 20
    // and length 14 to 41, cut below so that the stroke ends within the cell.
    const int along = int(random() % unsigned(size)), start = int(random() % unsigned(size / 2));
    const int length = size / 3 + int(random() % unsigned(size * 2 / 3));
    if (random() % 2) {
      fill(picture, x + start, y + along, std::min(length, size - start), stroke, ink);
    } else {
      fill(picture, x + along, y + start, stroke, std::min(length, size - start), ink);
    }
  }
}

void text_line(Picture& picture, int x, int y, int width, int size, const Colour& ink,
               std::mt19937& random) {
  // Signs stand size + size / 6 apart and a last one that would not fit whole is left out. Width
  // 320 and size 46 give steps of 53 and six signs; a size above the width gives none.
  for (int left = x; left + size <= x + width; left += size + size / 6) {
    glyph(picture, left, y, size, ink, random);
  }
}

int text_message(Picture& picture, int y, bool mine, bool dark, const Colour& ink,
                 std::mt19937& random) {
  // One to three rows make a bubble 96, 156 or 216 pixels high. chat_screen counts on that maximum
  // when it keeps room for its picture, so change both together.
  const int rows = 1 + int(random() % 3), wide = 200 + int(random() % 500);
  const Colour bubble = mine ? (dark ? Colour{38, 167, 73} : Colour{149, 236, 105})
                             : (dark ? Colour{44, 44, 44} : Colour{255, 255, 255});
  const int left = mine ? picture.width - 160 - wide : 160;
  fill(picture, left, y, wide, rows * 60 + 36, bubble);
  for (int row = 0; row < rows; ++row) {
    text_line(picture, left + 22, y + 22 + row * 60, wide - 44, 42, ink, random);
  }
  return rows * 60 + 36;
}

// The code's face with its quiet zone as a square of `side` pixels, its
// top left corner at (x0, y0), each pixel from samples × samples points. With
// `transparent`, the light modules leave the ground as it is and the dark
// ones darken it by that share.
void draw_face(Picture& picture, const CodeFace& face, double x0, double y0, double side,
               int samples, std::optional<double> transparent) {
  // The side spans the code and four quiet modules at each end: 25 modules on 330 pixels are 10
  // pixels each.
  const double module = side / (face.width() + 8);
  const int count = samples * samples;
  for (int y = std::max(0, int(y0)); y < std::min(picture.height, int(y0 + side) + 1); ++y) {
    for (int x = std::max(0, int(x0)); x < std::min(picture.width, int(x0 + side) + 1); ++x) {
      // Read before the pixel is painted, as samples off the face, and light modules in
      // transparent mode, must give back the ground.
      const Colour old = pixel_colour(picture, x, y);
      Colour sum{};
      for (int s = 0; s < count; ++s) {
        // Samples sit at the centres of a grid within the pixel, at 1/6, 1/2 and 5/6 for three.
        // Subtracting 4 moves the origin from the quiet zone's corner to the first module's.
        const double u = (x + (s % samples + 0.5) / samples - x0) / module - 4;
        const double v = (y + (s / samples + 0.5) / samples - y0) / module - 4;
        Colour sample = old;
        if (face.covers(u, v)) {
          sample = face.colour(u, v);
          if (transparent) {
            const double darkness = 1 - luma(sample) / 255;
            // With a share of 0.6 on a ground of 200, a black module gives 80 and a white one
            // leaves 200.
            for (int c = 0; c < 3; ++c) sample[c] = old[c] * (1 - *transparent * darkness);
          }
        }
        // Averaging the samples gives a pixel that straddles two modules a tone between them.
        for (int c = 0; c < 3; ++c) sum[c] += sample[c] / count;
      }
      paint(picture, x, y, sum);
    }
  }
}

// A photo-like tile where a code-free picture has a picture instead.
Picture photo_tile(int width, int height, unsigned seed) {
  return photo_with_codes({}, {.width = width, .height = height, .seed = seed});
}

}  // namespace tieba::testing
