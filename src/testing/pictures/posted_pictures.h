// Pictures with a QR code as people post them, of three kinds: phone
// photographs of a screen that shows the code, with the camera tilted by up
// to 35°, the screen's pixel grid beating against the sensor's (moiré),
// glare, defocus, motion blur and sensor noise; coloured posters with the
// code in low contrast; chat screenshots of 1080 × 1920 with the code 140 to
// 260 pixels wide among the messages. Each is JPEG, most of them re-compressed
// once more, often scaled as the forum or a chat app scales. And pictures of
// the same kinds without a code. The same arguments make the same bytes in
// every build (see picture_effects.h).
#pragma once

#include <string>

namespace tieba::testing {

enum class PostedKind { screen_photo, poster, chat };

struct PostedPicture {
  PostedKind kind = PostedKind::screen_photo;
  std::string data;  // the code's text; empty in a picture without a code
  std::string jpeg;
};

// The recall benchmark and test take seeds 0 to posted_set_size - 1: of each
// ten seeds, four are screen photographs, three posters, three screenshots.
constexpr unsigned posted_set_size = 200;
PostedPicture posted_invitation(unsigned seed);

// The same kinds, without a code, in the same order of kinds.
PostedPicture posted_without_code(unsigned index);

const char* kind_name(PostedKind kind);

}  // namespace tieba::testing
