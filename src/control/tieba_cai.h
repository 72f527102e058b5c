// The collector: the run-wide constants and the program's four operations.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/platform.h"

namespace tieba {

class tieba_cai {
 public:
  explicit tieba_cai(Platform& platform);

  const Headers headers;     // the browser User-Agent, sent with forum pages
  const std::string time1;   // the run date, "%Y-%m-%d"; names the archive folder
  const std::string banben;  // the program's version

  // The prompt loop; leaves only by an exception (EndProgram at end of input).
  void main_tieba();
  // The start-up notice check; throws EndProgram{0} after a forced update.
  void bbgx();
  // Walks the first `yeshu` list pages of forum `kw`.
  void ba_content(const std::string& kw, long long yeshu);
  // Downloads and screens one picture, archiving it when it carries a group
  // invitation; returns the picture's file name.
  std::string get_img(const std::string& img_url, const std::string& tail_info);

 private:
  // What one walk did, for its summary line.
  struct WalkStats {
    long long threads = 0;   // thread addresses printed
    long long recent = 0;    // post dates printed (they passed the cutoff)
    long long pictures = 0;  // picture links handed to screening
    long long failed = 0;    // pictures whose screening failed
    long long codes = 0;     // detection lines printed
  };

  void walk_page(const std::string& kw, long long ye, bool& blocked);
  void walk_thread(std::string_view block);
  void print_summary();
  void picture_step(const std::string& jpg_url, const std::string& tail_info);

  Platform& platform_;
  WalkStats stats_;
};

// The program's catch-all: runs `body` and returns its exit status, or the
// status that an exception ending the program stands for (EndProgram's own,
// 130 for an interrupt, else 1 after an error line on `console`).
int run_guarded(Console& console, const std::function<int()>& body);

// The start-up order under the catch-all; returns the exit status.
int run_program(Platform& platform);

}  // namespace tieba
