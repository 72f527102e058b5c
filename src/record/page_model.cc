#include "record/page_model.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "record/html.h"
#include "screen/index.h"

namespace tieba {

namespace {

// The rows of one text, gathered in row order.
struct Gathered {
  std::optional<Date> first_post;
  CodeCard card;
  std::set<std::string> threads, pictures, days;
};

bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0:", 4)) == std::string::npos;
}

bool earlier(Date a, Date b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

void gather(Gathered& gathered, const Sighting& row, const PictureExists& exists) {
  const std::optional<Date> posted = parse_date(row.post_date);
  if (posted && is_calendar_date(*posted) &&
      (!gathered.first_post || earlier(*posted, *gathered.first_post))) {
    gathered.first_post = posted;
  }
  CodeCard& card = gathered.card;
  ++card.sightings;
  if (is_web_address(row.thread) && gathered.threads.insert(row.thread).second) {
    card.threads.push_back(row.thread);
  }
  const std::string picture = row.day + "/" + row.file;
  if (is_plain_file_name(row.file) && !gathered.pictures.contains(picture) &&
      exists(row.day, row.file)) {
    gathered.pictures.insert(picture);
    card.pictures.push_back(picture);
  }
  gathered.days.insert(row.day);
}

}  // namespace

PageModel page_model(const std::vector<Sighting>& rows, Date today, const PictureExists& exists) {
  std::map<std::string, Gathered> texts;
  for (const Sighting& row : rows) gather(texts[row.invitation], row, exists);
  PageModel model{.today = today, .cards = {}, .expired = 0, .undated = 0, .problems = {}};
  for (auto& [text, gathered] : texts) {
    if (!gathered.first_post) {
      ++model.undated;
      continue;
    }
    CodeCard& card = gathered.card;
    card.first_post = format_date(*gathered.first_post);
    card.expiry = latest_expiry(card.first_post);
    card.days_left = days_between(today, *parse_date(card.expiry));
    if (card.days_left < 0) {
      ++model.expired;
      continue;
    }
    card.text = text;
    card.days.assign(gathered.days.begin(), gathered.days.end());
    model.cards.push_back(std::move(card));
  }
  std::sort(model.cards.begin(), model.cards.end(), [](const CodeCard& a, const CodeCard& b) {
    return std::tie(b.first_post, b.days.back(), a.text) <
           std::tie(a.first_post, a.days.back(), b.text);
  });
  return model;
}

}  // namespace tieba
