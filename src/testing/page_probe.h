// The page of codes laid out by Chromium and measured: a copy of the page
// beside it, with a script that reads the layout and nothing else changed
// (the policy lets that one inline script run), shown in a frame of the
// width asked for, so that the narrowest phones can be measured too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/headless_browser.h"

namespace tieba::testing {

// A code text or a thread link, as the lines the browser broke it into.
struct ProbedText {
  std::string text;
  std::vector<std::string> lines;
};

// The tops of a card and of its parts, in CSS pixels, -1 for a part it
// does not have.
struct ProbedCard {
  int top = 0;
  std::vector<int> parts;  // of probed_parts, in that order
};

struct ProbedImage {
  std::string source;     // the src attribute
  int natural_width = 0;  // 0: not loaded
};

struct PageProbe {
  int viewport_width = 0;
  int scroll_width = 0;              // of the document
  std::vector<std::string> outside;  // elements reaching beyond the viewport's sides
  std::vector<ProbedText> texts;     // the code texts, then the thread links
  std::vector<ProbedCard> cards;
  std::vector<ProbedImage> images;
};

// The selectors of the parts of a card whose tops are measured.
extern const std::vector<std::string> probed_parts;

// `page` laid out in a frame `width` CSS pixels wide and a window `height`
// high, measured once loaded, with `extra` markup added at the end of its
// body. The probe's files are made beside the page and removed again.
PageProbe probe_page(const HeadlessBrowser& browser, const std::filesystem::path& page, int width,
                     int height, std::string_view extra = {});

}  // namespace tieba::testing
