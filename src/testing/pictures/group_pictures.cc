#include "testing/pictures/group_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "testing/pictures/picture_drawing.h"
#include "testing/pictures/picture_effects.h"

namespace tieba::testing {

namespace {

struct Look {
  Colour page, card, ink, faint_ink, modules;
};

// WeChat's own greys: a bright page with a white card and black modules, or
// a near-black page with a dark card and light grey modules.
Look look_of(bool dark) {
  if (dark) return {{17, 17, 17}, {30, 30, 30}, {210, 210, 210}, {120, 120, 120}, {205, 205, 205}};
  return {{237, 237, 237}, {255, 255, 255}, {25, 25, 25}, {150, 150, 150}, {0, 0, 0}};
}

bool inside_rounded(double dx, double dy, double half, double corner) {
  const double ex = std::max(0.0, std::abs(dx) - (half - corner));
  const double ey = std::max(0.0, std::abs(dy) - (half - corner));
  return std::abs(dx) <= half && std::abs(dy) <= half && ex * ex + ey * ey <= corner * corner;
}

void ellipse(Picture& picture, double cx, double cy, double rx, double ry, const Colour& colour) {
  for (int y = std::max(0, int(cy - ry)); y < std::min(picture.height, int(cy + ry) + 1); ++y) {
    for (int x = std::max(0, int(cx - rx)); x < std::min(picture.width, int(cx + rx) + 1); ++x) {
      const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1) paint(picture, x, y, colour);
    }
  }
}

// The logo over a code's centre: a green rounded square in a frame of the
// card's colour, with two white speech bubbles.
void wechat_logo(Picture& picture, double cx, double cy, double size, const Colour& frame) {
  const double half = size / 2;
  for (int y = std::max(0, int(cy - half)); y < std::min(picture.height, int(cy + half) + 1); ++y) {
    for (int x = std::max(0, int(cx - half)); x < std::min(picture.width, int(cx + half) + 1);
         ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (inside_rounded(dx, dy, 0.8 * half, 0.25 * half)) {
        paint(picture, x, y, {7, 193, 96});
      } else if (inside_rounded(dx, dy, half, 0.3 * half)) {
        paint(picture, x, y, frame);
      }
    }
  }
  ellipse(picture, cx - 0.12 * size, cy - 0.06 * size, 0.25 * size, 0.2 * size, {255, 255, 255});
  ellipse(picture, cx + 0.14 * size, cy + 0.1 * size, 0.2 * size, 0.16 * size, {255, 255, 255});
  ellipse(picture, cx + 0.14 * size, cy + 0.1 * size, 0.17 * size, 0.13 * size, {7, 193, 96});
}

// The members' avatars, three by three, in one square.
void avatar_mosaic(Picture& picture, int x0, int y0, int side, const Colour& ground,
                   std::mt19937& random) {
  fill(picture, x0, y0, side, side, mixed(ground, {128, 128, 128}, 0.15));
  const int gap = std::max(1, side / 40), cell = (side - 4 * gap) / 3;
  for (int i = 0; i < 9; ++i) {
    const int x = x0 + gap + (i % 3) * (cell + gap), y = y0 + gap + (i / 3) * (cell + gap);
    const Colour face = random_colour(random, 30, 230);
    fill(picture, x, y, cell, cell, face);
    ellipse(picture, x + cell / 2.0, y + cell * 0.42, cell * 0.22, cell * 0.22,
            mixed(face, {250, 220, 190}, 0.7));
  }
}

// Where a card's code lies, and the code's side with its quiet zone.
struct CodeSpot {
  double left = 0, top = 0, side = 0;
};

// A group card of `width` pixels as WeChat shows it: on the page, a card
// with the avatars and the group's name above the code and, below it, the
// line "该二维码7天内(…前)有效，重新进入将更新" in 21 signs. Without data, a
// photo stands where the code would.
Picture group_card(const std::string& data, bool dark, int width, std::mt19937& random,
                   CodeSpot* spot = nullptr) {
  const Look look = look_of(dark);
  const int height = int(width * between(random, 1.3, 1.5));
  Picture picture = blank_picture(width, height);
  fill(picture, 0, 0, width, height, look.page);
  const int margin = width / 14, card_width = width - 2 * margin;
  const int card_top = height / 9, card_height = height - 2 * card_top;
  fill(picture, margin, card_top, card_width, card_height, look.card);
  const int mosaic = width / 7, inner = margin + width / 16;
  avatar_mosaic(picture, inner, card_top + width / 16, mosaic, look.card, random);
  const int name_size = width / 22;
  text_line(picture, inner + mosaic + width / 30, card_top + width / 16 + mosaic / 4,
            int(width * between(random, 0.25, 0.5)), name_size, look.ink, random);
  const double side = width * between(random, 0.6, 0.7);
  const double left = (width - side) / 2, top = card_top + width / 16 + mosaic + width / 18;
  if (data.empty()) {
    paste(picture, photo_tile(int(side), int(side), random()), int(left), int(top));
  } else {
    const CodeFace face(data, false, look.modules, look.card, random);
    draw_face(picture, face, left, top, side);
    wechat_logo(picture, width / 2.0, top + side / 2, side * between(random, 0.17, 0.22),
                look.card);
  }
  const int line_size = width / 34, signs = 21;
  const int line_width = signs * (line_size + line_size / 6);
  text_line(picture, (width - line_width) / 2, int(top + side + width / 40), line_width, line_size,
            look.faint_ink, random);
  if (spot) *spot = {left, top, side};
  return picture;
}

std::string as_saved(const Picture& picture, std::mt19937& random) {
  if (random() % 3 == 0) return encode_png(picture, false);
  return encode_jpeg(picture, 70 + int(random() % 23));
}

// As the forum or a chat app passes it on: often made smaller, then JPEG.
std::string as_posted(Picture picture, std::mt19937& random) {
  if (random() % 2 == 0 && picture.width > 720) {
    const int width = random() % 2 ? 720 : 580;
    picture = resized(picture, width, picture.height * width / picture.width);
  }
  return encode_jpeg(picture, 60 + int(random() % 30));
}

GroupPicture card(GroupKind kind, const std::string& data, std::mt19937& random) {
  const int widths[] = {720, 900, 1080};
  const Picture picture =
      group_card(data, kind == GroupKind::dark_card, widths[random() % 3], random);
  return {kind, {}, random() % 2 ? as_saved(picture, random) : as_posted(picture, random)};
}

// A chat of `height` pixels, messages all the way down, one of them a
// picture: a card, or a plain code when `plain`.
Picture chat_screen(const std::string& data, bool dark, bool dark_card, bool plain, int height,
                    std::mt19937& random) {
  const int width = 1080;
  const Look look = look_of(dark);
  Picture picture = blank_picture(width, height);
  fill(picture, 0, 0, width, height, dark ? Colour{17, 17, 17} : Colour{237, 237, 237});
  const Colour bar = dark ? Colour{25, 25, 25} : Colour{247, 247, 247};
  fill(picture, 0, 0, width, 190, bar);
  text_line(picture, 380, 105, 320, 46, look.ink, random);
  fill(picture, 0, height - 150, width, 150, bar);
  const int messages = (height - 400) / 200;
  const int picture_at = int(random() % unsigned(std::max(1, messages)));
  int y = 230;
  for (int message = 0; y < height - 320; ++message) {
    const bool mine = random() % 2 == 0;
    fill(picture, mine ? width - 134 : 24, y, 110, 110, random_colour(random, 40, 220));
    if (message == picture_at) {
      Picture shown;
      if (plain) {
        const int side = 300 + int(random() % 200);
        shown = blank_picture(side, side, dark ? 30 : 255);
        if (!data.empty()) {
          const Look code_look = look_of(dark_card);
          draw_face(shown, CodeFace(data, false, code_look.modules, code_look.card, random), 0, 0,
                    side);
        }
      } else {
        const Picture whole = group_card(data, dark_card, 720, random);
        const int shown_width = 320 + int(random() % 240);
        shown = resized(whole, shown_width, whole.height * shown_width / whole.width);
      }
      paste(picture, shown, mine ? width - 160 - shown.width : 160, y);
      y += shown.height + 50;
      continue;
    }
    y += text_message(picture, y, mine, dark, look.ink, random) + 50;
  }
  return picture;
}

GroupPicture chat(GroupKind kind, const std::string& data, std::mt19937& random) {
  const bool dark = kind == GroupKind::dark_chat;
  const bool dark_card = dark ? random() % 2 == 0 : true;
  const int heights[] = {1920, 2340, 2400};
  const Picture picture = chat_screen(data, dark, dark_card, false, heights[random() % 3], random);
  std::string jpeg = encode_jpeg(picture, 80 + int(random() % 13));
  if (random() % 2) jpeg = encode_jpeg(decode_jpeg_rgb(jpeg), 55 + int(random() % 30));
  return {kind, {}, std::move(jpeg)};
}

GroupPicture long_screenshot(const std::string& data, std::mt19937& random) {
  const bool dark = random() % 3 == 0;
  const int height = 4000 + int(random() % 1400);
  const Picture picture =
      chat_screen(data, dark, random() % 2 == 0, random() % 2 == 0, height, random);
  return {GroupKind::long_screenshot, {}, encode_jpeg(picture, 70 + int(random() % 20))};
}

// A wide banner: a gradient with a title, and two codes on light cards at
// its right, each for a group of its own.
GroupPicture banner(const std::vector<std::string>& data, std::mt19937& random) {
  const int width = 2400 + int(random() % 1697), height = std::min(1400, width / 3 + 100);
  const Colour left_colour = random_colour(random, 30, 200);
  const Colour right_colour = random_colour(random, 30, 200);
  Picture picture = blank_picture(width, height);
  for (int x = 0; x < width; ++x) {
    const Colour column = mixed(left_colour, right_colour, double(x) / width);
    for (int y = 0; y < height; ++y) paint(picture, x, y, column);
  }
  const Colour title = luma(left_colour) > 128 ? Colour{30, 20, 20} : Colour{250, 250, 245};
  text_line(picture, width / 16, height / 5, width / 2, height / 8, title, random);
  text_line(picture, width / 16, height / 2, width * 2 / 5, height / 16, title, random);
  const double side = height * between(random, 0.45, 0.62);
  const double gap = side * between(random, 0.2, 0.5);
  const double top = (height - side) / 2;
  for (std::size_t i = 0; i < 2; ++i) {
    const double left = width - (2 - double(i)) * (side + gap);
    const int frame = int(side / 20);
    fill(picture, int(left) - frame, int(top) - frame, int(side) + 2 * frame, int(side) + 2 * frame,
         {255, 255, 255});
    if (data.empty()) {
      paste(picture, photo_tile(int(side), int(side), random()), int(left), int(top));
    } else {
      draw_face(picture, CodeFace(data[i], false, {0, 0, 0}, {255, 255, 255}, random), left, top,
                side, 2);
      wechat_logo(picture, left + side / 2, top + side / 2, side * 0.18, {255, 255, 255});
    }
    text_line(picture, int(left), int(top + side + frame * 2), int(side), int(side / 14), title,
              random);
  }
  add_grain(picture, random, 2);
  return {GroupKind::banner, data, encode_png(picture, false)};
}

// A round sticker with a face, or a thumb from the picture's edge, over a
// corner of the code: the code's side is covered by up to a sixth.
void cover_corner(Picture& picture, const CodeSpot& code, std::mt19937& random) {
  const int corner = int(random() % 4);
  const double reach = code.side * between(random, 0.04, 0.16);
  const double x = corner % 2 ? code.left + code.side - reach : code.left + reach;
  const double y = corner / 2 ? code.top + code.side - reach : code.top + reach;
  const double out_x = corner % 2 ? 1 : -1, out_y = corner / 2 ? 1 : -1;
  if (random() % 2 == 0) {
    const double r = code.side * between(random, 0.12, 0.2);
    const double cx = x + out_x * r * 0.7, cy = y + out_y * r * 0.7;
    const Colour skin = random_colour(random, 150, 250);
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
      const double shade = 0.75 + 0.25 * (1 - u * u);
      paint(picture, px, py, {skin[0] * shade, skin[1] * shade, skin[2] * shade});
    }
  }
}

GroupPicture covered(const std::string& data, std::mt19937& random) {
  CodeSpot spot;
  Picture picture = group_card(data, random() % 4 == 0, 900, random, &spot);
  if (!data.empty()) cover_corner(picture, spot, random);
  blur(picture, between(random, 0, 0.8));
  return {GroupKind::covered_corner, {}, as_posted(picture, random)};
}

GroupPicture group(unsigned seed, bool with_code) {
  std::mt19937 random(with_code ? 80000 + seed : 90000 + seed);
  const auto kind = GroupKind(seed % group_kinds);
  const std::string data = with_code ? invitation_text(random) : "";
  GroupPicture picture;
  switch (kind) {
    case GroupKind::light_card:
    case GroupKind::dark_card:
      picture = card(kind, data, random);
      break;
    case GroupKind::dark_chat:
    case GroupKind::bright_chat:
      picture = chat(kind, data, random);
      break;
    case GroupKind::banner: {
      std::vector<std::string> both;
      if (with_code) both = {data, invitation_text(random)};
      return banner(both, random);
    }
    case GroupKind::long_screenshot:
      picture = long_screenshot(data, random);
      break;
    case GroupKind::covered_corner:
      picture = covered(data, random);
      break;
  }
  if (with_code) picture.data = {data};
  return picture;
}

}  // namespace

GroupPicture group_invitation(unsigned seed) { return group(seed, true); }

GroupPicture group_without_code(unsigned index) { return group(index, false); }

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
