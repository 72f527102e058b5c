// WeChat group cards with real text, as phones save them and people post
// them, each with what its text says: light and dark cards in Chinese and in
// English, a card in a chat screenshot, a banner of two cards, a code
// cropped from its card, a stale card (dated before its post), a transparent
// PNG whose text and code are only in the alpha channel, a small thumbnail,
// and the held-out centred layout. The fonts, sizes, margins, widths, names,
// line forms, dates and JPEG qualities vary with the seed; the same seed
// gives the same bytes in every build with the same fonts (see
// picture_effects.h and text_drawing.h).
#pragma once

#include <string>
#include <vector>

namespace tieba::testing {

// What one code's card prints beside it, and what it means.
struct CardTruth {
  std::string invitation;  // the code's text
  // As drawn above the code ("群聊: NLP技术交流5群"), its lines joined by
  // '\n' where the name wraps; "" for none.
  std::string name_line;
  std::string validity_line;  // as drawn below it, "" for none
  // The name without its prefix, as a reader should give it: the whole name,
  // wrapped or not; "" for none.
  std::string group_name;
  std::string valid_until;  // "YYYY-MM-DD" that validity_line means, by the year rule; "" for none
};

struct CardPicture {
  std::string kind;              // one of card_kinds()
  std::string post_date;         // "YYYY-MM-DD": the post the picture is shown in
  std::string body;              // JPEG or PNG bytes
  std::vector<CardTruth> codes;  // one per code, in reading order (left to right, top down)
};

// Seed n is of kind card_kinds()[n % card_kinds().size()]. Seeds 0 ..
// card_tuning_seeds - 1 may be looked at while tuning the reading; seeds
// from card_tuning_seeds on, and every seed of the held-out kinds, must not be.
inline constexpr unsigned card_tuning_seeds = 132;
CardPicture card_picture(unsigned seed);

std::vector<std::string> card_kinds();
// The kinds nobody tunes on, whatever the seed.
std::vector<std::string> held_out_card_kinds();

}  // namespace tieba::testing
