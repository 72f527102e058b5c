// A WeChat group card as the phone draws it: on the page, a card with the
// members' avatars three by three and the group's name beside them (or, in
// the centred layout, beneath them), the code with the WeChat logo over its
// centre, and the line below that tells how long the code is valid. The
// text is real, through text_drawing.h.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "testing/pictures/picture_effects.h"
#include "testing/pictures/pictures.h"
#include "testing/pictures/text_drawing.h"

namespace tieba::testing {

// WeChat's own greys: a bright page with a white card and black modules, or
// a near-black page with a dark card and light grey modules.
struct CardLook {
  Colour page, card, ink, faint_ink, modules;
};
CardLook card_look(bool dark);

void ellipse(Picture& picture, double cx, double cy, double rx, double ry, const Colour& colour);
// The logo over a code's centre: a green rounded square in a frame of the
// card's colour, with two white speech bubbles.
void wechat_logo(Picture& picture, double cx, double cy, double size, const Colour& frame);
// The members' avatars, three by three, in one square.
void avatar_mosaic(Picture& picture, int x0, int y0, int side, const Colour& ground,
                   std::mt19937& random);

enum class CardLayout {
  beside,   // the name right of the avatars, the avatars at the top left
  centred,  // the avatars centred at the top, the name centred beneath them
};

struct CardStyle {
  bool dark = false;
  CardLayout layout = CardLayout::beside;
  bool flat = false;  // the card fills the picture, no page around it
  int width = 900;
  // Of the width.
  double name_size = 1.0 / 21;
  double line_size = 1.0 / 32;
  double margin = 1.0 / 14;  // the page left and right of the card
  double cjk_gap = 0;        // of the name's size, between Chinese and Latin
};

struct DrawnCard {
  Picture picture;
  // The name as drawn: one line, or two where it did not fit on one.
  std::vector<std::string> name_lines;
  double code_left = 0, code_top = 0, code_side = 0;  // with the quiet zone
};

// Without data, a photo stands where the code would. An empty name or
// validity line is left out.
DrawnCard draw_card(const std::string& data, const std::string& name,
                    const std::string& validity_line, const CardStyle& style, Typeface& typeface,
                    std::mt19937& random);

// The text split where it outgrows `width`, into at most `max_lines` lines
// (the last one may stay too wide).
std::vector<std::string> wrapped(Typeface& typeface, const std::string& text, int size, int width,
                                 int max_lines, int cjk_gap = 0);

}  // namespace tieba::testing
