// The page of the codes that still work, img_ewm/index.html: one card for
// each valid code text of every day's index (page_model.h), with the code
// drawn anew so that a phone scans it from the monitor. It opens from the
// disk and runs and loads nothing: no script, every outside text escaped, a
// Content-Security-Policy that forbids scripts and remote loads.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/clock.h"
#include "record/page_model.h"

namespace tieba {

inline constexpr char page_name[] = "index.html";
// About this many CSS pixels on a side for a drawn code.
inline constexpr int code_pixels = 264;

// The inline SVG of a code text; empty when it cannot be drawn.
using DrawCode = std::function<std::string(const std::string& text)>;

// The whole page, UTF-8, for `model`.
std::string page_html(const PageModel& model, const DrawCode& draw);

// The page of one run's working folder. It keeps the drawings it made, so
// that a code is drawn once a run however often the page is written.
class CodePage {
 public:
  explicit CodePage(std::filesystem::path work_dir);

  // Writes the page for `today` from every day's index anew: to a temporary
  // file that then replaces the page, so the page on disk is always whole.
  // An index that cannot be read is named on the page. Throws Failure when
  // the page cannot be written.
  void write(Date today);

 private:
  std::filesystem::path work_dir_;
  std::map<std::string, std::string> drawings_;  // code text -> its SVG
};

}  // namespace tieba
