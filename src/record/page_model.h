// What the page of codes shows (page.h): one card for each code text still
// valid on a day, made from the rows of every day's index.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "record/code_history.h"

namespace tieba {

// A row of a day's index, as the page reads it.
struct Sighting {
  std::string day{};          // the run date of the index's folder, "%Y-%m-%d"
  std::string invitation{};   // the code's text
  std::string thread{};       // the thread address
  std::string post_date{};    // as the thread page wrote it
  std::string file{};         // the archive copy's name in the day's folder
  std::string title{};        // the thread's title
  std::string group_name{};   // the name its card prints, where one was read
  std::string card_expiry{};  // the last day its card says the code works, where one was read
  std::string forum{};        // the forum walked, as the user typed it
};

struct CodeCard {
  std::string text;
  std::string group_name;  // from the newest row that has one; empty for none
  std::string first_post;  // the earliest post date of the text, "%Y-%m-%d"
  std::string expiry;      // 最晚失效
  // The earliest day that a card of the text says it works until, where
  // that is no later than 最晚失效; empty otherwise.
  std::string card_expiry;
  int days_left = 0;  // to card_expiry where there is one, else to expiry; 0 on its last day
  std::vector<std::string> threads;        // web addresses only, each once, first seen first
  std::vector<std::string> thread_titles;  // the title of each of threads, from its first row
  std::vector<std::string> pictures;       // "<day>/<file>" of the copies that exist, each once
  int sightings = 0;                       // rows with the text
  std::vector<std::string> days;           // the days of those rows, each once, oldest first
  std::vector<std::string> forums;         // of those rows, each once, first seen first
};

// The most cards a page shows: the codes posted last, which work the
// longest. A page of them opens at once on a phone; the rest are counted.
inline constexpr std::size_t page_cards = 500;

struct PageModel {
  Date today;
  std::vector<CodeCard> cards;        // newest first post first
  int more = 0;                       // valid texts beyond the cards shown
  int expired = 0;                    // texts whose 最晚失效 has passed
  int expired_by_card = 0;            // the others whose card says they have
  int undated = 0;                    // texts with no post date that names a day
  std::vector<std::string> problems;  // indexes that could not be read, in words
};

// Tells whether the archive copy `file` of the day's folder is still there.
using PictureExists = std::function<bool(const std::string& day, const std::string& file)>;

// Whether the row's text may still be valid on `today` or later, as far as
// the row tells: it names no post day, or one (counted_post_day) within the
// days a code works. The rows of every valid text are among these.
bool may_be_valid(const Sighting& row, Date today);

// The page's model on `today`: a text is valid when 最晚失效, its earliest
// post date on any row plus the days an invitation works, is today or
// later (still_valid of its sighting in `history`, which must hold for each
// text of `rows` what every index knows of it), and no card of it says a
// day before today (the earliest card date of its rows decides). `counts`
// are those of every text. A card is made only for a valid text that `rows` show, and `rows`
// must hold every row of each valid text (the rows that may_be_valid, say).
// Cards come by first post date, newest first, then by the last day seen,
// latest first, then by text; the first `max_cards` are made, the others
// counted in `more`. A picture name that is not one plain file name is
// never shown.
PageModel page_model(const std::vector<const Sighting*>& rows, const CodeHistory& history,
                     SightingCounts counts, Date today, const PictureExists& exists,
                     std::size_t max_cards = page_cards);
// The same with `rows` the whole of every index.
PageModel page_model(const std::vector<Sighting>& rows, Date today, const PictureExists& exists,
                     std::size_t max_cards = page_cards);

}  // namespace tieba
