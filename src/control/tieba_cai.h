// The collector: the run-wide constants and the program's four operations,
// each wiring the modules below to the platform it is handed.
#pragma once

#include <functional>
#include <string>

#include "platform/http.h"
#include "platform/platform.h"
#include "record/page.h"
#include "record/record.h"
#include "screen/card_reading.h"
#include "screen/screen.h"
#include "walk/walk.h"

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
  // Walks the first `yeshu` list pages of forum `kw`, then prints its summary.
  // The page of codes is written after each picture whose codes were
  // archived, and after the walk when that last failed.
  void ba_content(const std::string& kw, long long yeshu);
  // Downloads and screens one picture, archiving it once and printing a
  // detection line for each group invitation it carries; returns the
  // picture's file name. A failed screening or copy leaves by its own
  // exception. The index of the codes found is the walks': get_img adds
  // nothing to it.
  std::string get_img(const std::string& img_url, const std::string& tail_info);
  // At the program's end: writes the page of codes when a code was archived
  // since it was last written whole. Never throws.
  void finish();

 private:
  PictureOutcome screen(const std::string& link, const std::string& post_date);
  void print_detection(const PictureOutcome& outcome);
  std::vector<CardText> read_cards(const PictureOutcome& outcome, const std::string& post_date);
  PictureReport picture_step(const PictureLink& link);
  void print_summary(const WalkCounts& counts);
  void write_page();

  Platform& platform_;
  std::shared_ptr<EarlierDays> earlier_;  // read once a run, for the index and the page
  Record record_;
  CodePage page_;
  bool page_due_ = false;      // a code was archived since the page was written
  std::string page_problem_;   // the warning of the last page that failed
  CardReader cards_;           // its models loaded at the first archived picture
  bool cards_failed_ = false;  // the recogniser failed once: said once, not tried again
};

// The program's catch-all: runs `body` and returns its exit status, or the
// status that an exception ending the program stands for (EndProgram's own,
// 130 for an interrupt, else 1 after an error line on `console`).
int run_guarded(Console& console, const std::function<int()>& body);

// The start-up order under the catch-all; returns the exit status.
int run_program(Platform& platform);

// The program's last step: when its console window closes with it, shows
// "按回车键退出" and waits for Enter (or the end of input), so that the last
// lines stay to be read; not after an interrupt, which the user gave to end
// it. Returns `status`.
int keep_window_open(Console& console, int status);

}  // namespace tieba
