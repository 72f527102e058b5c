/*
 * Makes encoded pictures of group invitations, and matching ones without a code, from a seed. The
 * seed's remainder picks the kind; group() then draws the code's text and a font and hands both,
 * with one shared generator, to that kind's maker, which draws the picture and encodes it. Empty
 * data takes the same path and leaves the code out, so the two sets differ in little else. Most
 * makers leave the list of codes empty for group() to fill; the banner fills its own.
 */
#include "testing/pictures/group_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "testing/pictures/card_drawing.h"
#include "testing/pictures/card_words.h"
#include "testing/pictures/large_pictures.h"
#include "testing/pictures/picture_drawing.h"
#include "testing/pictures/picture_effects.h"
#include "testing/pictures/text_drawing.h"

namespace tieba::testing {

namespace {

// A group card of `width` pixels as WeChat shows it, with a name and a
// validity line of its own. Without data, a photo stands where the code
// would.
DrawnCard group_card(const std::string& data, bool dark, int width, Typeface& typeface,
                     std::mt19937& random) {
  // The name, dates and sizes are drawn here and not returned, so callers learn only the code's
  // text.
  const std::string name =
      name_line_of(random_group_name(random, random() % 6 == 0), false, random);
  const Date until = days_after(random_post_date(random), int(random() % 8));
  const std::string validity = validity_line_of(until, false, random);
  CardStyle style;
  style.dark = dark;
  style.width = width;
  style.name_size = 1 / between(random, 18, 24);
  style.line_size = 1 / between(random, 30, 36);
  return draw_card(data, name, validity, style, typeface, random);
}

// One in three is a lossless PNG, the rest JPEG of quality 70 to 92.
std::string as_saved(const Picture& picture, std::mt19937& random) {
  if (random() % 3 == 0) return encode_png(picture, false);
  return encode_jpeg(picture, 70 + int(random() % 23));
}

// As the forum or a chat app passes it on: often made smaller, then JPEG.
std::string as_posted(Picture picture, std::mt19937& random) {
  // Only pictures wider than 720 pixels are shrunk, so none is enlarged. The height keeps the
  // proportions: 1080 × 1500 becomes 720 × 1000.
  if (random() % 2 == 0 && picture.width > 720) {
    const int width = random() % 2 ? 720 : 580;
    picture = resized(picture, width, picture.height * width / picture.width);
  }
  return encode_jpeg(picture, 60 + int(random() % 30));
}

// Half the cards are encoded at full size as saved, half as passed on. The empty list of codes is
// filled in by group().
GroupPicture card(GroupKind kind, const std::string& data, Typeface& typeface,
                  std::mt19937& random) {
  const int widths[] = {720, 900, 1080};
  const int width = widths[random() % 3];
  const Picture picture =
      group_card(data, kind == GroupKind::dark_card, width, typeface, random).picture;
  return {kind, {}, random() % 2 ? as_saved(picture, random) : as_posted(picture, random)};
}

// A chat with a picture among its messages: a card, or a plain code when
// `plain`.
Picture chat(const std::string& data, bool dark, bool dark_card, bool plain, int height,
             Typeface& typeface, std::mt19937& random) {
  Picture shown;
  if (plain) {
    const int side = 300 + int(random() % 200);
    // Without data this square stays empty, grey 30 in a dark chat and white in a bright one.
    shown = blank_picture(side, side, dark ? 30 : 255);
    if (!data.empty()) {
      const CardLook code_look = card_look(dark_card);
      draw_face(shown, CodeFace(data, false, code_look.modules, code_look.card, random), 0, 0,
                side);
    }
  } else {
    const Picture whole = group_card(data, dark_card, 720, typeface, random).picture;
    // The card is drawn at 720 pixels and shrunk to between 320 and 559, so its code loses detail
    // as in a real chat preview.
    const int shown_width = 320 + int(random() % 240);
    shown = resized(whole, shown_width, whole.height * shown_width / whole.width);
  }
  // A height of 1920 gives a start from 230 to 1549. The max keeps the divisor above zero for
  // heights of 600 or less.
  const int shown_from = 230 + int(random() % unsigned(std::max(1, height - 600)));
  return chat_screen(shown, dark, height, shown_from, random);
}

GroupPicture chat(GroupKind kind, const std::string& data, Typeface& typeface,
                  std::mt19937& random) {
  const bool dark = kind == GroupKind::dark_chat;
  // A dark chat shows light and dark cards equally often; a bright chat gets a dark card every
  // time.
  const bool dark_card = dark ? random() % 2 == 0 : true;
  const int heights[] = {1920, 2340, 2400};
  const int height = heights[random() % 3];
  const Picture picture = chat(data, dark, dark_card, false, height, typeface, random);
  std::string jpeg = encode_jpeg(picture, 80 + int(random() % 13));
  // Half the screenshots are compressed a second time, at quality 55 to 84, so the artefacts of
  // two JPEG passes add up.
  if (random() % 2) jpeg = encode_jpeg(decode_jpeg_rgb(jpeg), 55 + int(random() % 30));
  return {kind, {}, std::move(jpeg)};
}

GroupPicture long_screenshot(const std::string& data, Typeface& typeface, std::mt19937& random) {
  const bool dark = random() % 3 == 0;
  const int height = 4000 + int(random() % 1400);
  // For a plain code, dark_card chooses the code's colours instead of a card's.
  const bool dark_card = random() % 2 == 0, plain = random() % 2 == 0;
  const Picture picture = chat(data, dark, dark_card, plain, height, typeface, random);
  return {GroupKind::long_screenshot, {}, encode_jpeg(picture, 70 + int(random() % 20))};
}

GroupPicture banner(const std::vector<std::string>& data, Typeface& typeface,
                    std::mt19937& random) {
  // Widths run from 2400 to 4096. The height is 900 at width 2400 and reaches its cap of 1400 at
  // 3900.
  const int width = 2400 + int(random() % 1697), height = std::min(1400, width / 3 + 100);
  return {GroupKind::banner, data,
          encode_png(code_banner(data, width, height, typeface, random), false)};
}

// A round sticker with a face, or a thumb from the picture's edge, over a
// corner of the code: the code's side is covered by up to a sixth.
void cover_corner(Picture& picture, const DrawnCard& card, std::mt19937& random) {
  const struct { double left, top, side; } code{card.code_left, card.code_top, card.code_side};
  // The low bit picks right over left and the high bit bottom over top: corner 1 is top right,
  // corner 2 bottom left. The point (x, y) lies `reach` inside that corner on both axes, and out_x
  // and out_y point away from the code.
  const int corner = int(random() % 4);
  const double reach = code.side * between(random, 0.04, 0.16);
  const double x = corner % 2 ? code.left + code.side - reach : code.left + reach;
  const double y = corner / 2 ? code.top + code.side - reach : code.top + reach;
  const double out_x = corner % 2 ? 1 : -1, out_y = corner / 2 ? 1 : -1;
  if (random() % 2 == 0) {
    const double r = code.side * between(random, 0.12, 0.2);
    // Moved out by 0.7 of the radius on both axes, about 0.99 along the diagonal, the centre
    // leaves (x, y) just inside the sticker's rim.
    const double cx = x + out_x * r * 0.7, cy = y + out_y * r * 0.7;
    const Colour skin = random_colour(random, 150, 250);
    // Painted from back to front: the skin, at 0.93 of the radius, leaves a dark outline, and the
    // eyes and mouth go on top.
    ellipse(picture, cx, cy, r, r, {40, 30, 30});
    ellipse(picture, cx, cy, r * 0.93, r * 0.93, skin);
    ellipse(picture, cx - r * 0.35, cy - r * 0.2, r * 0.12, r * 0.16, {30, 30, 30});
    ellipse(picture, cx + r * 0.35, cy - r * 0.2, r * 0.12, r * 0.16, {30, 30, 30});
    ellipse(picture, cx, cy + r * 0.35, r * 0.4, r * 0.12, {200, 40, 50});
    return;
  }
  // The thumb comes in from the side, its tip over the corner.
  const Colour skin{between(random, 190, 235), between(random, 140, 180),
                    between(random, 110, 150)};
  const double rx = code.side * between(random, 0.16, 0.22), ry = rx * 1.6;
  const double cx = x + out_x * rx * 0.8, cy = y + out_y * ry * 0.55;
  for (int py = std::max(0, int(cy - ry)); py < std::min(picture.height, int(cy + 3 * ry)); ++py) {
    for (int px = std::max(0, int(cx - rx)); px < std::min(picture.width, int(cx + rx) + 1); ++px) {
      const double u = (px + 0.5 - cx) / rx, v = (py + 0.5 - cy) / ry;
      const double along = out_y > 0 ? -v : v;  // from the tip towards the hand
      if (u * u + std::min(0.0, along) * std::min(0.0, along) > 1 || along > 2) continue;
      // Full brightness along the middle and 0.75 at the sides, where u is ±1, makes the thumb
      // look round.
      const double shade = 0.75 + 0.25 * (1 - u * u);
      paint(picture, px, py, {skin[0] * shade, skin[1] * shade, skin[2] * shade});
    }
  }
}

GroupPicture covered(const std::string& data, Typeface& typeface, std::mt19937& random) {
  const bool dark = random() % 4 == 0;
  DrawnCard card = group_card(data, dark, 900, typeface, random);
  // Without a code there is no corner to cover. The blur follows, so the edges of the cover soften
  // along with the card.
  if (!data.empty()) cover_corner(card.picture, card, random);
  blur(card.picture, between(random, 0, 0.8));
  return {GroupKind::covered_corner, {}, as_posted(card.picture, random)};
}

GroupPicture group(unsigned seed, bool with_code) {
  // Separate starting points give the same number different content with and without a code, for
  // seeds below 10000; the kind is still the same.
  std::mt19937 random(with_code ? 80000 + seed : 90000 + seed);
  const auto kind = GroupKind(seed % group_kinds);
  const std::string data = with_code ? invitation_text(random) : "";
  Typeface typeface(Font(random() % font_count));
  GroupPicture picture;
  switch (kind) {
    case GroupKind::light_card:
    case GroupKind::dark_card:
      picture = card(kind, data, typeface, random);
      break;
    case GroupKind::dark_chat:
    case GroupKind::bright_chat:
      picture = chat(kind, data, typeface, random);
      break;
    case GroupKind::banner: {
      std::vector<std::string> both;
      if (with_code) both = {data, invitation_text(random)};
      // Returns at once, because the assignment after the switch would replace the banner's two
      // codes with the first alone.
      return banner(both, typeface, random);
    }
    case GroupKind::long_screenshot:
      picture = long_screenshot(data, typeface, random);
      break;
    case GroupKind::covered_corner:
      picture = covered(data, typeface, random);
      break;
  }
  if (with_code) picture.data = {data};
  return picture;
}

}  // namespace

GroupPicture group_invitation(unsigned seed) { return group(seed, true); }

GroupPicture group_without_code(unsigned index) { return group(index, false); }

// A value outside the enumeration gives an empty string, not a null pointer.
const char* kind_name(GroupKind kind) {
  switch (kind) {
    case GroupKind::light_card:
      return "light card";
    case GroupKind::dark_card:
      return "dark card";
    case GroupKind::dark_chat:
      return "dark chat";
    case GroupKind::bright_chat:
      return "bright chat, dark card";
    case GroupKind::banner:
      return "two-code banner";
    case GroupKind::long_screenshot:
      return "long screenshot";
    case GroupKind::covered_corner:
      return "covered corner";
  }
  return "";
}

}  // namespace tieba::testing
