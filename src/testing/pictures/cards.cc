/*
 * Makes a test picture of a group card from a seed, together with the truth about what it shows.
 * card_picture picks the kind and the font and hands a Making to one maker function, which settles
 * the post's date, the words that depend on it, the drawing and the encoding, in that order.
 * Makers fill post_date, body and codes in the shared output. Randomness comes from one generator
 * seeded once, so the order of draws is part of each picture's identity.
 */
#include "testing/pictures/cards.h"

#include <algorithm>
#include <random>

#include "testing/pictures/card_drawing.h"
#include "testing/pictures/card_words.h"
#include "testing/pictures/large_pictures.h"
#include "testing/pictures/picture_drawing.h"
#include "testing/pictures/picture_effects.h"
#include "testing/pictures/text_drawing.h"

namespace tieba::testing {

namespace {

// The values index kind_names, so both lists must keep the same order. A seed's kind is its
// remainder by the number of names, so a new entry gives most seeds another kind.
enum class Kind {
  light_zh,
  dark_zh,
  light_en,
  dark_en,
  screenshot,
  banner,
  cropped,
  stale,
  transparent,
  thumbnail,
  centred_zh,  // held out
};
constexpr const char* kind_names[] = {"light zh",    "dark zh",   "light en",     "dark en",
                                      "screenshot",  "banner",    "cropped code", "stale",
                                      "transparent", "thumbnail", "centred zh"};
constexpr unsigned kind_count = sizeof kind_names / sizeof kind_names[0];

// The post's date, moved now and then to the turn of a year so that the
// card's date falls in the other year: late December before a fresh card of
// early January, early January after a stale card of late December.
struct Dating {
  Date post;
  bool crossing = false;
};

Dating post_dating(bool stale, std::mt19937& random) {
  // Braces evaluate from left to right, so the date is drawn before the flag.
  Dating dating{random_post_date(random), random() % 6 == 0};
  if (dating.crossing) {
    const std::chrono::year year = dating.post.year();
    const unsigned shift = random() % 6;
    dating.post = stale ? Date{year, std::chrono::January, std::chrono::day(1 + shift)}
                        : Date{year, std::chrono::December, std::chrono::day(31 - shift)};
  }
  return dating;
}

// A fresh card is valid 0 to 7 days after the post; a stale one ran out a day
// to months before it.
Date card_date(const Dating& dating, bool stale, std::mt19937& random) {
  const int day = int(unsigned(dating.post.day()));
  if (!stale) {
    if (!dating.crossing) return days_after(dating.post, int(random() % 8));
    // Counts the days to 1 January, and the next draw adds what keeps the sum within 7. From 29
    // December that is 3, plus 0 to 4, which gives 1 to 5 January.
    const int to_january = 32 - day;  // 1 to 6
    return days_after(dating.post, to_january + int(random() % unsigned(8 - to_january)));
  }
  // Going back by the day of the month lands on 31 December: 4 January less 4 days. Up to 19 more
  // days stay within that December.
  if (dating.crossing) return days_after(dating.post, -day - int(random() % 20));
  if (random() % 3 == 0) return days_after(dating.post, -1 - int(random() % 10));
  // One stale card in three ran out 1 to 10 days before the post, the others 10 to 149 days
  // before.
  return days_after(dating.post, -10 - int(random() % 140));
}

// The printed validity line carries no year, so valid_until keeps the full date beside it.
// name_line is provisional here: drawn_card replaces it with the lines that were drawn.
CardTruth card_text(const Dating& dating, bool english, bool stale, std::mt19937& random) {
  CardTruth truth;
  truth.invitation = invitation_text(random);
  truth.group_name = random_group_name(random, random() % 6 == 0);
  truth.name_line = name_line_of(truth.group_name, english, random);
  const Date until = card_date(dating, stale, random);
  truth.validity_line = validity_line_of(until, english, random);
  truth.valid_until = iso_date(until);
  return truth;
}

// Leaves layout and flat at their defaults for the caller to set. Text sizes are drawn as divisors
// of the width: at 900 the name gets 31 to 42 pixels.
CardStyle random_style(bool dark, int width, std::mt19937& random) {
  CardStyle style;
  style.dark = dark;
  style.width = width;
  style.name_size = 1 / between(random, 21, 29);
  style.line_size = 1 / between(random, 27, 36);
  style.margin = between(random, 0.03, 0.09);
  if (random() % 3 == 0) style.cjk_gap = between(random, 0.15, 0.3);
  return style;
}

int random_width(std::mt19937& random) { return 360 + int(random() % 1081); }

std::string as_jpeg(const Picture& picture, std::mt19937& random) {
  return encode_jpeg(picture, 60 + int(random() % 36));
}

std::string as_saved(const Picture& picture, std::mt19937& random) {
  if (random() % 4 == 0) return encode_png(picture, false);
  return as_jpeg(picture, random);
}

// The card's name line as drawn, its wrapped lines joined.
void note_lines(CardTruth& truth, const DrawnCard& drawn) {
  // The old value has already served as the text to draw. The new one also lacks any blank dropped
  // at a line break, so it matches what can be read in the picture.
  truth.name_line.clear();
  for (const std::string& line : drawn.name_lines) {
    truth.name_line += (truth.name_line.empty() ? "" : "\n") + line;
  }
}

// Changes truth in place, so a caller must copy it into codes after this call and not before.
DrawnCard drawn_card(CardTruth& truth, const CardStyle& style, Typeface& typeface,
                     std::mt19937& random) {
  DrawnCard drawn =
      draw_card(truth.invitation, truth.name_line, truth.validity_line, style, typeface, random);
  note_lines(truth, drawn);
  return drawn;
}

// Holds references, so the generator, the typeface and the output must outlive it; card_picture
// owns them.
struct Making {
  std::mt19937& random;
  Typeface& typeface;
  CardPicture& out;
};

void single_card(Making& m, bool dark, bool english, bool stale, CardLayout layout) {
  const Dating dating = post_dating(stale, m.random);
  m.out.post_date = iso_date(dating.post);
  CardTruth truth = card_text(dating, english, stale, m.random);
  CardStyle style = random_style(dark, random_width(m.random), m.random);
  style.layout = layout;
  const DrawnCard drawn = drawn_card(truth, style, m.typeface, m.random);
  m.out.body = as_saved(drawn.picture, m.random);
  m.out.codes = {truth};
}

// A phone's chat, 1080 pixels wide, with the card among its messages.
void screenshot(Making& m) {
  const Dating dating = post_dating(false, m.random);
  m.out.post_date = iso_date(dating.post);
  // Drawn apart, so a dark card may sit in a light chat and the other way round.
  const bool dark_chat = m.random() % 2 == 0, dark_card = m.random() % 2 == 0;
  CardTruth truth = card_text(dating, m.random() % 4 == 0, false, m.random);
  const DrawnCard card = drawn_card(
      truth, random_style(dark_card, 720 + int(m.random() % 361), m.random), m.typeface, m.random);
  const int shown_width = 480 + int(m.random() % 281);
  const Picture shown =
      resized(card.picture, shown_width, card.picture.height * shown_width / card.picture.width);

  // A tall card stretches the screen: one shown 1300 high gives 2200.
  const int height = std::max(1920, shown.height + 900);
  const int shown_from = 230 + int(m.random() % 800);
  const Picture picture = chat_screen(shown, dark_chat, height, shown_from, m.random);
  m.out.body = as_jpeg(picture, m.random);
  m.out.codes = {truth};
}

// Two cards side by side on a banner of the groups' own, as PNG.
void banner(Making& m) {
  const Dating dating = post_dating(false, m.random);
  m.out.post_date = iso_date(dating.post);
  // Drawn once for both cards, like the width, so that they look like a pair; words and text sizes
  // still differ.
  const bool dark = m.random() % 3 == 0, english = m.random() % 4 == 0;
  const int card_width = 480 + int(m.random() % 321);
  std::vector<DrawnCard> cards;
  for (int i = 0; i < 2; ++i) {
    CardTruth truth = card_text(dating, english, false, m.random);
    cards.push_back(
        drawn_card(truth, random_style(dark, card_width, m.random), m.typeface, m.random));
    m.out.codes.push_back(truth);
  }
  // With cards 640 wide the gap is 80 and the title 71. The cards then start at 80 and 800 across
  // and 302 down, in a picture 1520 wide, with one gap beneath the taller card.
  const int gap = card_width / 8, title_size = card_width / 9;
  const int height =
      std::max(cards[0].picture.height, cards[1].picture.height) + 3 * gap + title_size * 2;
  const int width = 2 * card_width + 3 * gap;
  const Colour from = random_colour(m.random, 30, 200), to = random_colour(m.random, 30, 200);
  Picture picture = blank_picture(width, height);
  for (int x = 0; x < width; ++x) {
    const Colour column = mixed(from, to, double(x) / width);
    for (int y = 0; y < height; ++y) paint(picture, x, y, column);
  }
  const Colour ink = luma(from) > 128 ? Colour{30, 20, 20} : Colour{250, 250, 245};
  const TextMask title = m.typeface.render("扫码加入交流群", title_size);
  draw_text(picture, title, (width - title.width) / 2, gap, ink);
  for (int i = 0; i < 2; ++i) {
    paste(picture, cards[i].picture, gap + i * (card_width + gap), 2 * gap + 2 * title_size);
  }
  // Comes last so that the grain lies over the cards and the title too.
  add_grain(picture, m.random, 2);
  m.out.body = encode_png(picture, false);
}

// The code alone, cut from its card: no text at all.
void cropped(Making& m) {
  m.out.post_date = iso_date(random_post_date(m.random));
  const bool dark = m.random() % 3 == 0;
  const CardLook look = card_look(dark);
  // With no text in the picture, the invitation is the one field filled in; the rest keep their
  // defaults.
  CardTruth truth;
  truth.invitation = invitation_text(m.random);
  const int side = 300 + int(m.random() % 601), border = int(side * between(m.random, 0, 0.08));
  Picture picture = blank_picture(side + 2 * border, side + 2 * border);
  fill(picture, 0, 0, picture.width, picture.height, look.card);
  draw_face(picture, CodeFace(truth.invitation, false, look.modules, look.card, m.random), border,
            border, side);
  wechat_logo(picture, picture.width / 2.0, picture.height / 2.0,
              side * between(m.random, 0.17, 0.22), look.card);
  m.out.body = as_saved(picture, m.random);
  m.out.codes = {truth};
}

// A light card whose ink is only in the alpha channel: black everywhere,
// transparent where the card is white.
void transparent(Making& m) {
  const Dating dating = post_dating(false, m.random);
  m.out.post_date = iso_date(dating.post);
  CardTruth truth = card_text(dating, m.random() % 4 == 0, false, m.random);
  CardStyle style = random_style(false, random_width(m.random), m.random);
  // Without this the grey page would surround the card, and its 237 would become an alpha of 18
  // instead of 0.
  style.flat = true;
  Picture picture = drawn_card(truth, style, m.typeface, m.random).picture;
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    std::uint8_t* p = picture.rgba.data() + i;
    // Alpha is 255 less the rounded brightness: white gives 0, black 255, the light card's ink of
    // 25 gives 230. It has to be computed before the next line clears the colours it reads.
    p[3] = std::uint8_t(255 - (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
    p[0] = p[1] = p[2] = 0;
  }
  // The drawing now lives in the alpha channel alone, which JPEG does not have, so this is PNG
  // whatever the seed.
  m.out.body = encode_png(picture, true);
  m.out.codes = {truth};
}

// A card made small, about 150 × 250, as a forum's preview keeps it.
void thumbnail(Making& m) {
  const Dating dating = post_dating(false, m.random);
  m.out.post_date = iso_date(dating.post);
  CardTruth truth = card_text(dating, m.random() % 4 == 0, false, m.random);
  const bool dark = m.random() % 3 == 0;
  // Drawn large and then shrunk, so that the text blurs with the card. Drawn at 150 pixels
  // outright, it could hit the smallest text sizes plan_card allows.
  const DrawnCard card = drawn_card(
      truth, random_style(dark, 600 + int(m.random() % 481), m.random), m.typeface, m.random);
  const int width = 140 + int(m.random() % 21);
  m.out.body = as_jpeg(
      resized(card.picture, width, card.picture.height * width / card.picture.width), m.random);
  m.out.codes = {truth};
}

}  // namespace

CardPicture card_picture(unsigned seed) {
  std::mt19937 random(260000 + seed);
  // Neighbouring seeds walk through the kinds in turn: with 11 kinds, seed 13 gives 2, "light en".
  const auto kind = Kind(seed % kind_count);
  // Drawn before the switch for any kind, even the cropped code that uses no text, so the makers
  // start from the same point in the sequence.
  Typeface typeface(Font(random() % font_count));
  CardPicture out;
  out.kind = kind_names[unsigned(kind)];
  Making m{random, typeface, out};
  switch (kind) {
    case Kind::light_zh:
    case Kind::dark_zh:
    case Kind::light_en:
    case Kind::dark_en: {
      const bool dark = kind == Kind::dark_zh || kind == Kind::dark_en;
      const bool english = kind == Kind::light_en || kind == Kind::dark_en;
      single_card(m, dark, english, false, CardLayout::beside);
      break;
    }
    case Kind::stale: {
      const bool dark = random() % 3 == 0, english = random() % 4 == 0;
      single_card(m, dark, english, true, CardLayout::beside);
      break;
    }
    case Kind::centred_zh:
      single_card(m, random() % 3 == 0, false, false, CardLayout::centred);
      break;
    case Kind::screenshot:
      screenshot(m);
      break;
    case Kind::banner:
      banner(m);
      break;
    case Kind::cropped:
      cropped(m);
      break;
    case Kind::transparent:
      transparent(m);
      break;
    case Kind::thumbnail:
      thumbnail(m);
      break;
  }
  return out;
}

// Lists the held-out kind as well, in the order in which seeds reach them.
std::vector<std::string> card_kinds() { return {std::begin(kind_names), std::end(kind_names)}; }

std::vector<std::string> held_out_card_kinds() { return {kind_names[unsigned(Kind::centred_zh)]}; }

}  // namespace tieba::testing
