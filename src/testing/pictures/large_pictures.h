// Banners with two group codes and phone chat screenshots, the group
// pictures' and the screening tests' alike; the largest of them are larger
// than the raster, with codes of modules wide enough to stay readable once
// the picture is shrunk to it.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "testing/pictures/pictures.h"
#include "testing/pictures/text_drawing.h"

namespace tieba::testing {

// A wide banner: a gradient with a title, and at its right a code for each
// of the two texts on a light frame, the WeChat logo over its centre and its
// group's name beneath. Without data, photos stand where the codes would.
Picture code_banner(const std::vector<std::string>& data, int width, int height, Typeface& typeface,
                    std::mt19937& random);

// A phone's chat, 1080 pixels wide and `height` high, messages all the way
// down, one of them `shown`: the first that starts `shown_from` pixels or
// more from the top, or the last that leaves room for it.
Picture chat_screen(const Picture& shown, bool dark, int height, int shown_from,
                    std::mt19937& random);

// 4096 × 1400, the two codes each more than 600 pixels wide with their quiet
// zones.
Picture wide_banner(const std::string& left, const std::string& right);

// 1080 × 6000, one code 340 pixels wide near the bottom.
Picture long_screen(const std::string& data);

}  // namespace tieba::testing
