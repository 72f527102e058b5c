// The page of the codes that still work, img_ewm/index.html: one card for
// each valid code text of every day's index (page_model.h), headed by the
// group's name its card prints (else by its thread's title), saying until
// when it works, with the code drawn anew so that a phone scans it from
// the monitor and the archive copies as thumbnails. It opens from the disk,
// runs nothing and loads only those copies, by relative addresses: no
// script, every outside text escaped and shown with its invisible
// characters as escapes (shown_text.h), a Content-Security-Policy that
// forbids scripts and every load but pictures of the page's own origin.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "record/code_history.h"
#include "record/index_reader.h"
#include "record/page_model.h"

namespace tieba {

inline constexpr char page_name[] = "index.html";
// About this many CSS pixels on a side for a drawn code.
inline constexpr int code_pixels = 264;

// The inline SVG of a code text; empty when it cannot be drawn.
using DrawCode = std::function<const std::string&(const std::string& text)>;

// The whole page, UTF-8, for `model`.
std::string page_html(const PageModel& model, const DrawCode& draw);

// The page of one run's working folder. The days before EarlierDays'
// until() count through its fold, read once; the later days' index files
// are read by the page. Between writes it keeps what those hold, so that it
// reads again only the index files that changed (today's, as rows are
// added), each changed file's share of the fold made anew from it; the
// index files of each day folder, until the folder changes; and the drawings of the codes shown, so
// that a code is drawn once a run however often the page is written. What it keeps grows with the
// texts of all days (12 bytes each) and the later days' rows of codes that may still be valid.
class CodePage {
 public:
  // `earlier` holds the days read once; without one, the page reads every
  // day itself.
  explicit CodePage(std::filesystem::path work_dir, std::shared_ptr<EarlierDays> earlier = nullptr);

  // Writes the page for `today` from every day's index files: to a
  // temporary file that then replaces the page, so the page on disk is
  // always whole. An index file that cannot be read is named on the page.
  // Throws Failure when the page cannot be written.
  void write(Date today);

 private:
  struct KnownFile {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    bool whole = false;          // read whole as an index
    Date kept_for{};             // the day whose may_be_valid chose the rows
    std::vector<Sighting> rows;  // those that may_be_valid on kept_for
    CodeHistory fold;            // every row
    std::string problem;         // what reading it found, named on the page as long as it stays
  };

  // A day folder's index files as last listed, and the folder's time then.
  struct DayFolder {
    std::filesystem::file_time_type modified{};
    std::vector<std::filesystem::path> indexes;
  };

  const std::vector<std::filesystem::path>& day_indexes(const std::filesystem::path& root,
                                                        const std::string& day);
  std::vector<std::string> refresh(const std::filesystem::path& root, Date today);
  KnownFile read(const std::filesystem::path& file, const std::string& day, Date today);
  std::string html(const PageModel& model);

  std::filesystem::path work_dir_;
  std::shared_ptr<EarlierDays> earlier_;
  std::map<std::string, DayFolder> days_;
  std::map<std::filesystem::path, KnownFile> files_;
  std::map<std::string, std::string> drawings_;  // code text -> its SVG
};

}  // namespace tieba
