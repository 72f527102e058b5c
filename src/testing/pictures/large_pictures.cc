/*
 * Draws two kinds of large scene, a banner with two codes and a chat screenshot, and offers one
 * fixed example of each. Colours, sizes and texts come from the caller's generator, so the order
 * and number of draws are part of the result: a draw added or moved changes what is drawn after
 * it. The fixed examples seed a generator of their own and hand their arguments to the general
 * functions.
 */
#include "testing/pictures/large_pictures.h"

#include <algorithm>

#include "testing/pictures/card_drawing.h"
#include "testing/pictures/card_words.h"
#include "testing/pictures/picture_drawing.h"
#include "testing/pictures/picture_effects.h"

namespace tieba::testing {

Picture code_banner(const std::vector<std::string>& data, int width, int height, Typeface& typeface,
                    std::mt19937& random) {
  const Colour left_colour = random_colour(random, 30, 200);
  const Colour right_colour = random_colour(random, 30, 200);
  Picture picture = blank_picture(width, height);
  for (int x = 0; x < width; ++x) {
    const Colour column = mixed(left_colour, right_colour, double(x) / width);
    for (int y = 0; y < height; ++y) paint(picture, x, y, column);
  }
  // The title starts at the left, so the left end of the gradient decides between dark and
  // near-white ink.
  const Colour title = luma(left_colour) > 128 ? Colour{30, 20, 20} : Colour{250, 250, 245};
  text_line(picture, width / 16, height / 5, width / 2, height / 8, title, random);
  text_line(picture, width / 16, height / 2, width * 2 / 5, height / 16, title, random);
  const double side = height * between(random, 0.45, 0.62);
  const double gap = side * between(random, 0.2, 0.5);
  const double top = (height - side) / 2;
  for (std::size_t i = 0; i < 2; ++i) {
    // Both codes are placed from the right edge, each followed by one gap. With width 4096, side
    // 700 and gap 200 they start at 2296 and 3196, and the second ends 200 pixels before the edge.
    const double left = width - (2 - double(i)) * (side + gap);
    const int frame = int(side / 20);
    fill(picture, int(left) - frame, int(top) - frame, int(side) + 2 * frame, int(side) + 2 * frame,
         {255, 255, 255});
    if (data.empty()) {
      paste(picture, photo_tile(int(side), int(side), random()), int(left), int(top));
    } else {
      // data must be empty or hold two texts, since the loop reads data[0] and data[1].
      draw_face(picture, CodeFace(data[i], false, {0, 0, 0}, {255, 255, 255}, random), left, top,
                side, 2);
      wechat_logo(picture, left + side / 2, top + side / 2, side * 0.18, {255, 255, 255});
    }
    // As much of the name as fits beneath the code.
    const int size = int(side / 14);
    const std::vector<std::string> name =
        wrapped(typeface, random_group_name(random, false), size, int(side), 2);
    draw_text(picture, typeface.render(name.front(), size), int(left), int(top + side + frame * 2),
              title);
  }
  add_grain(picture, random, 2);
  return picture;
}

Picture chat_screen(const Picture& shown, bool dark, int height, int shown_from,
                    std::mt19937& random) {
  const int width = 1080;
  const CardLook look = card_look(dark);
  Picture picture = blank_picture(width, height);
  fill(picture, 0, 0, width, height, look.page);
  const Colour bar = dark ? Colour{25, 25, 25} : Colour{247, 247, 247};
  fill(picture, 0, 0, width, 190, bar);
  text_line(picture, 380, 105, 320, 46, look.ink, random);
  fill(picture, 0, height - 150, width, 150, bar);
  // The tallest message is 216 pixels and its gap.
  shown_from = std::max(230, std::min(shown_from, height - 320 - 266 - shown.height));
  bool placed = false;
  // Goes on past its limit until `shown` is placed, so it appears exactly once. A message moves y
  // by at most 266 pixels, which is why the bound on shown_from still leaves room for the picture.
  for (int y = 230; y < height - 320 || !placed;) {
    const bool mine = random() % 2 == 0;
    fill(picture, mine ? width - 134 : 24, y, 110, 110, random_colour(random, 40, 220));
    if (!placed && y >= shown_from) {
      paste(picture, shown, mine ? width - 160 - shown.width : 160, y);
      y += shown.height + 50;
      placed = true;
      continue;
    }
    y += text_message(picture, y, mine, dark, look.ink, random) + 50;
  }
  return picture;
}

Picture wide_banner(const std::string& left, const std::string& right) {
  std::mt19937 random(41);
  Typeface typeface(Font::wqy_microhei);
  return code_banner({left, right}, 4096, 1400, typeface, random);
}

Picture long_screen(const std::string& data) {
  std::mt19937 random(43);
  const int side = 340;
  Picture code = blank_picture(side, side);
  draw_face(code, CodeFace(data, false, {0, 0, 0}, {255, 255, 255}, random), 0, 0, side);
  // The 5200 is lowered to 6000 - 320 - 266 - 340 = 5074, so the code starts between 5074 and 5339
  // and ends above the bottom bar, which begins at 5850.
  return chat_screen(code, false, 6000, 5200, random);
}

}  // namespace tieba::testing
