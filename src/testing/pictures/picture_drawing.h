// Drawing for the generated sets of posted pictures: flat shapes, signs of
// writing, a code's face and photo-like tiles, in the deterministic colour
// arithmetic of picture_effects.h.
#pragma once

#include <optional>
#include <random>

#include "testing/pictures/picture_effects.h"
#include "testing/pictures/pictures.h"

namespace tieba::testing {

double luma(const Colour& c);
Colour mixed(const Colour& a, const Colour& b, double share_of_b);
// The colour's hue at the given luma.
Colour at_luma(const Colour& c, double target);
Colour pixel_colour(Picture& picture, int x, int y);

// The parts that lie in the picture.
void fill(Picture& picture, int x0, int y0, int width, int height, const Colour& colour);
void paste(Picture& picture, const Picture& part, int x0, int y0);

// A sign of writing: three to six strokes across or down a square cell.
void glyph(Picture& picture, int x, int y, int size, const Colour& ink, std::mt19937& random);
// Signs of `size` pixels from x on, as many as fit in `width`.
void text_line(Picture& picture, int x, int y, int width, int size, const Colour& ink,
               std::mt19937& random);

// A chat's bubble of one to three lines of text, as WeChat draws it in
// a 1080-pixel-wide chat, mine at the right; its height.
int text_message(Picture& picture, int y, bool mine, bool dark, const Colour& ink,
                 std::mt19937& random);

// The code's face with its quiet zone as a square of `side` pixels, its
// top left corner at (x0, y0), each pixel from samples × samples points. With
// `transparent`, the light modules leave the ground as it is and the dark
// ones darken it by that share.
void draw_face(Picture& picture, const CodeFace& face, double x0, double y0, double side,
               int samples = 3, std::optional<double> transparent = {});

// A photo-like tile where a code-free picture has a picture instead.
Picture photo_tile(int width, int height, unsigned seed);

}  // namespace tieba::testing
