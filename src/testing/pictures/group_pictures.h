// WeChat group pictures as people save and post them: the group's card in
// light and in dark mode (a 3 × 3 mosaic of the members' avatars, the
// group's name, the code with the WeChat logo over its centre and the line
// that tells how long it is valid), a card forwarded into a dark chat or a
// dark card into a bright one, banners of up to 4096 × 1400 with two codes,
// long screenshots of 1080 × 4000 and more, and cards with a corner covered
// by a sticker or a thumb. The cards' names and validity lines, and the
// banners' names, are real text (card_drawing.h); the chats' messages are
// signs of writing. The same seed makes the same bytes in every build (see
// picture_effects.h and text_drawing.h).
#pragma once

#include <string>
#include <vector>

namespace tieba::testing {

enum class GroupKind {
  light_card,
  dark_card,
  dark_chat,    // a dark chat screenshot showing a light or a dark card
  bright_chat,  // a bright chat screenshot showing a dark card
  banner,       // two codes, PNG
  long_screenshot,
  covered_corner,
};
inline constexpr unsigned group_kinds = 7;

struct GroupPicture {
  GroupKind kind = GroupKind::light_card;
  std::vector<std::string> data;  // the codes' texts; none in a picture without a code
  std::string body;               // JPEG, or PNG
};

// Seed n is of kind n % group_kinds. The recall test takes seeds 0 to
// group_set_size - 1; the benchmark also those above, which nothing was
// tuned on.
inline constexpr unsigned group_set_size = 56;
GroupPicture group_invitation(unsigned seed);

// The same kinds, in the same order, with a photo where the codes were.
GroupPicture group_without_code(unsigned index);

const char* kind_name(GroupKind kind);

}  // namespace tieba::testing
