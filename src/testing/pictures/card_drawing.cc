/*
 * Plans a whole group card before painting it, because the picture's height depends on how the
 * name wraps. draw_card gets the positions from plan_card, makes a blank picture of that size and
 * paints back to front: page, card, avatars, name, code, logo, validity line. Text is measured and
 * rendered by the same Typeface at the same size and gap, which keeps plan and drawing in step.
 * Both stages share one random generator, so changing the order or number of draws changes the
 * card a seed gives.
 */
#include "testing/pictures/card_drawing.h"

#include <algorithm>
#include <cmath>

#include "testing/pictures/picture_drawing.h"

namespace tieba::testing {

namespace {

// Takes the offset from the square's centre. ex and ey tell how far the point lies past the
// straight part of each side. With half 10 and corner 3, (9, 9) gives 2 and 2, and 8 <= 9 is
// inside; (9.5, 9.5) gives 12.5 and is outside.
bool inside_rounded(double dx, double dy, double half, double corner) {
  const double ex = std::max(0.0, std::abs(dx) - (half - corner));
  const double ey = std::max(0.0, std::abs(dy) - (half - corner));
  return std::abs(dx) <= half && std::abs(dy) <= half && ex * ex + ey * ey <= corner * corner;
}

// The text's characters, each as its UTF-8 bytes.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (const char byte : text) {
    // Bytes of the form 10xxxxxx continue a character, other bytes open one. The empty test keeps
    // back() valid when the text begins with a continuation byte.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80 || out.empty()) out.emplace_back();
    out.back() += byte;
  }
  return out;
}

// Digits count, so that PS5 stays one word. The bytes of a Chinese character fall outside these
// ranges whether char is signed or not.
bool is_latin_letter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where each part of a card lies, worked out before anything is drawn.
struct Plan {
  int width = 0, height = 0;
  int card_left = 0, card_top = 0, card_width = 0, card_height = 0;
  int mosaic_left = 0, mosaic_top = 0, mosaic = 0;
  int name_size = 0, name_gap = 0, name_left = 0, name_top = 0, name_width = 0;
  std::vector<std::string> name_lines;
  int line_size = 0, line_top = 0;
  double code_left = 0, code_top = 0, code_side = 0;
};

int line_pitch(int size) { return size * 13 / 10; }

// Works downwards: header_bottom and then bottom hold the lowest edge so far, and the next part
// hangs from it. A flat card or an empty validity line skips its draws, which shifts the random
// values that follow.
Plan plan_card(const std::string& name, const std::string& validity_line, const CardStyle& style,
               Typeface& typeface, std::mt19937& random) {
  Plan plan;
  const int w = style.width;
  plan.width = w;
  plan.card_left = style.flat ? 0 : int(w * style.margin);
  plan.card_width = w - 2 * plan.card_left;
  plan.card_top = style.flat ? 0 : int(w * between(random, 0.06, 0.14));
  const int pad = w / 16;
  plan.mosaic = w / 7;
  plan.mosaic_top = plan.card_top + pad;
  plan.name_size = std::max(6, int(w * style.name_size));
  plan.name_gap = int(plan.name_size * style.cjk_gap);
  int header_bottom = plan.mosaic_top + plan.mosaic;
  if (style.layout == CardLayout::beside) {
    plan.mosaic_left = plan.card_left + pad;
    plan.name_left = plan.mosaic_left + plan.mosaic + w / 30;
    // At width 900 and margin 1/14 the card starts at 64 and is 772 wide, pad is 56 and the
    // avatars 128, so the name starts at 278 and has 502 pixels.
    plan.name_width = plan.card_left + plan.card_width - pad - plan.name_left;
  } else {
    plan.mosaic_left = (w - plan.mosaic) / 2;
    plan.name_left = plan.card_left + pad;
    plan.name_width = plan.card_width - 2 * pad;
  }
  if (!name.empty()) {
    plan.name_lines = wrapped(typeface, name, plan.name_size, plan.name_width, 2, plan.name_gap);
    // A name that still does not fit is drawn smaller, as the phone does.
    while (plan.name_size > 6 && typeface.width(plan.name_lines.back(), plan.name_size,
                                                plan.name_gap) > plan.name_width) {
      // Integer division still shrinks any size above 6 (42, 37, 33 and on to 7, 6), so the loop
      // ends, at 6 at the lowest; a name too wide even there stays too wide. Gap and line breaks
      // depend on the size, so they are worked out again.
      plan.name_size = plan.name_size * 9 / 10;
      plan.name_gap = int(plan.name_size * style.cjk_gap);
      plan.name_lines = wrapped(typeface, name, plan.name_size, plan.name_width, 2, plan.name_gap);
    }
    const int block = int(plan.name_lines.size()) * line_pitch(plan.name_size);
    if (style.layout == CardLayout::beside) {
      // Two lines of 54 beside avatars of 128 start 10 pixels down. A block taller than the
      // avatars starts level with them and pushes header_bottom down.
      plan.name_top = plan.mosaic_top + std::max(0, (plan.mosaic - block) / 2);
    } else {
      plan.name_top = header_bottom + w / 40;
    }
    header_bottom = std::max(header_bottom, plan.name_top + block);
  }
  plan.code_side = plan.card_width * between(random, 0.7, 0.8);
  plan.code_left = (w - plan.code_side) / 2;
  plan.code_top = header_bottom + w * between(random, 0.04, 0.07);
  int bottom = int(plan.code_top + plan.code_side);
  plan.line_size = std::max(5, int(w * style.line_size));
  if (!validity_line.empty()) {
    while (plan.line_size > 5 &&
           typeface.width(validity_line, plan.line_size) > plan.card_width - 2 * pad) {
      --plan.line_size;
    }
    plan.line_top = bottom + int(w * between(random, 0.02, 0.04));
    bottom = plan.line_top + line_pitch(plan.line_size);
  }
  bottom += int(w * between(random, 0.05, 0.09));
  plan.card_height = bottom - plan.card_top;
  plan.height = style.flat ? bottom : bottom + int(plan.card_top * between(random, 0.6, 1.2));
  return plan;
}

void centred_text(Picture& picture, Typeface& typeface, const std::string& text, int size, int gap,
                  int left, int width, int top, const Colour& ink) {
  const TextMask mask = typeface.render(text, size, gap);
  draw_text(picture, mask, left + (width - mask.width) / 2, top, ink);
}

}  // namespace

// The values follow CardLook's field order. The light card has to stay full white: transparent()
// in cards.cc turns darkness into alpha, and a greyer card would leave a veil.
CardLook card_look(bool dark) {
  if (dark) return {{17, 17, 17}, {30, 30, 30}, {210, 210, 210}, {120, 120, 120}, {205, 205, 205}};
  return {{237, 237, 237}, {255, 255, 255}, {25, 25, 25}, {150, 150, 150}, {0, 0, 0}};
}

// Tests pixel centres within a bounding box clipped to the picture, so an ellipse may reach past
// the edge.
void ellipse(Picture& picture, double cx, double cy, double rx, double ry, const Colour& colour) {
  for (int y = std::max(0, int(cy - ry)); y < std::min(picture.height, int(cy + ry) + 1); ++y) {
    for (int x = std::max(0, int(cx - rx)); x < std::min(picture.width, int(cx + rx) + 1); ++x) {
      const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1) paint(picture, x, y, colour);
    }
  }
}

void wechat_logo(Picture& picture, double cx, double cy, double size, const Colour& frame) {
  const double half = size / 2;
  for (int y = std::max(0, int(cy - half)); y < std::min(picture.height, int(cy + half) + 1); ++y) {
    for (int x = std::max(0, int(cx - half)); x < std::min(picture.width, int(cx + half) + 1);
         ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // The green square lies wholly inside the frame's square, so it has to be tested first or
      // the frame would cover it.
      if (inside_rounded(dx, dy, 0.8 * half, 0.25 * half)) {
        paint(picture, x, y, {7, 193, 96});
      } else if (inside_rounded(dx, dy, half, 0.3 * half)) {
        paint(picture, x, y, frame);
      }
    }
  }
  ellipse(picture, cx - 0.12 * size, cy - 0.06 * size, 0.25 * size, 0.2 * size, {255, 255, 255});
  ellipse(picture, cx + 0.14 * size, cy + 0.1 * size, 0.2 * size, 0.16 * size, {255, 255, 255});
  // Covers all but a thin rim of the second bubble and cuts into the first, so the three ellipses
  // must keep this order.
  ellipse(picture, cx + 0.14 * size, cy + 0.1 * size, 0.17 * size, 0.13 * size, {7, 193, 96});
}

void avatar_mosaic(Picture& picture, int x0, int y0, int side, const Colour& ground,
                   std::mt19937& random) {
  fill(picture, x0, y0, side, side, mixed(ground, {128, 128, 128}, 0.15));
  // Four gaps and three cells across. Side 128 gives gap 3 and cell 38, 126 in all; the 2 pixels
  // left over stay ground at the right and bottom.
  const int gap = std::max(1, side / 40), cell = (side - 4 * gap) / 3;
  for (int i = 0; i < 9; ++i) {
    const int x = x0 + gap + (i % 3) * (cell + gap), y = y0 + gap + (i / 3) * (cell + gap);
    const Colour face = random_colour(random, 30, 230);
    fill(picture, x, y, cell, cell, face);
    ellipse(picture, x + cell / 2.0, y + cell * 0.42, cell * 0.22, cell * 0.22,
            mixed(face, {250, 220, 190}, 0.7));
  }
}

std::vector<std::string> wrapped(Typeface& typeface, const std::string& text, int size, int width,
                                 int max_lines, int cjk_gap) {
  std::vector<std::string> lines(1);
  for (const std::string& character : characters(text)) {
    const std::string longer = lines.back() + character;
    // An empty line takes a character however wide, so that the text keeps moving forward, and the
    // last line allowed takes all the rest unmeasured. An empty text comes back as one empty line.
    if (lines.back().empty() || int(lines.size()) == max_lines ||
        typeface.width(longer, size, cjk_gap) <= width) {
      lines.back() = longer;
      continue;
    }
    // A Latin word moves to the next line whole, unless it fills its line.
    std::string& line = lines.back();
    std::size_t word = line.size();
    while (word > 0 && is_latin_letter(line[word - 1])) --word;
    // With "AI Pyt" on the line and "h" to come, word is 3 and "Pyt" is carried, leaving "AI" and
    // starting the next line with "Pyth". A word that reaches back to the line's start is split
    // where it stands. The copy must be taken before the line is cut and before push_back, which
    // can invalidate the reference.
    std::string carried = is_latin_letter(character[0]) && word > 0 ? line.substr(word) : "";
    line.resize(line.size() - carried.size());
    // A blank where the line breaks is not drawn.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(character == " " ? carried : carried + character);
  }
  return lines;
}

DrawnCard draw_card(const std::string& data, const std::string& name,
                    const std::string& validity_line, const CardStyle& style, Typeface& typeface,
                    std::mt19937& random) {
  const CardLook look = card_look(style.dark);
  const Plan plan = plan_card(name, validity_line, style, typeface, random);
  DrawnCard drawn{blank_picture(plan.width, plan.height), plan.name_lines, plan.code_left,
                  plan.code_top, plan.code_side};
  Picture& picture = drawn.picture;
  fill(picture, 0, 0, plan.width, plan.height, look.page);
  fill(picture, plan.card_left, plan.card_top, plan.card_width, plan.card_height, look.card);
  avatar_mosaic(picture, plan.mosaic_left, plan.mosaic_top, plan.mosaic, look.card, random);
  for (std::size_t i = 0; i < plan.name_lines.size(); ++i) {
    const int top = plan.name_top + int(i) * line_pitch(plan.name_size);
    if (style.layout == CardLayout::beside) {
      draw_text(picture, typeface.render(plan.name_lines[i], plan.name_size, plan.name_gap),
                plan.name_left, top, look.ink);
    } else {
      centred_text(picture, typeface, plan.name_lines[i], plan.name_size, plan.name_gap,
                   plan.name_left, plan.name_width, top, look.ink);
    }
  }
  if (data.empty()) {
    paste(picture, photo_tile(int(plan.code_side), int(plan.code_side), random()),
          int(plan.code_left), int(plan.code_top));
  } else {
    const CodeFace face(data, false, look.modules, look.card, random);
    draw_face(picture, face, plan.code_left, plan.code_top, plan.code_side);
    // Drawn after the code so that it hides the middle modules. The plan centres the code across
    // the picture, hence width / 2.
    wechat_logo(picture, plan.width / 2.0, plan.code_top + plan.code_side / 2,
                plan.code_side * between(random, 0.17, 0.22), look.card);
  }
  if (!validity_line.empty()) {
    centred_text(picture, typeface, validity_line, plan.line_size, 0, plan.card_left,
                 plan.card_width, plan.line_top, look.faint_ink);
  }
  return drawn;
}

}  // namespace tieba::testing
