#include "record/page_model.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "record/code_history.h"
#include "record/html.h"
#include "record/index_format.h"

namespace tieba {

namespace {

// The rows of one text, gathered in row order; the views are of the rows.
struct Gathered {
  CodeCard card;
  std::unordered_set<std::string_view> threads;
  std::set<std::pair<std::string_view, std::string_view>> pictures;  // day, file
  std::set<std::string_view> days;
};

bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0:", 4)) == std::string::npos;
}

void gather(Gathered& gathered, const Sighting& row, const PictureExists& exists) {
  CodeCard& card = gathered.card;
  ++card.sightings;
  if (!row.title.empty()) card.title = row.title;
  if (is_link_address(row.thread) && gathered.threads.insert(row.thread).second) {
    card.threads.push_back(row.thread);
  }
  if (is_plain_file_name(row.file) && !gathered.pictures.contains({row.day, row.file}) &&
      exists(row.day, row.file)) {
    gathered.pictures.emplace(row.day, row.file);
    card.pictures.push_back(row.day + "/" + row.file);
  }
  gathered.days.insert(row.day);
}

}  // namespace

bool may_be_valid(const Sighting& row, Date today) {
  const std::optional<Date> posted = post_day(row.post_date);
  return !posted || !earlier_date(latest_expiry(*posted), today);
}

PageModel page_model(const std::vector<Sighting>& rows, Date today, const PictureExists& exists) {
  CodeHistory history;
  for (const Sighting& row : rows) history.add(row.day, row.invitation, row.post_date);
  return page_model(rows, history, today, exists);
}

PageModel page_model(const std::vector<Sighting>& rows, const CodeHistory& history, Date today,
                     const PictureExists& exists) {
  PageModel model{.today = today, .cards = {}, .expired = 0, .undated = 0, .problems = {}};
  std::unordered_map<std::string_view, Gathered> texts;
  history.for_each([&](const std::string& text, const CodeSighting& sighting) {
    if (!sighting.earliest_post) {
      ++model.undated;
    } else if (!still_valid(sighting, today)) {
      ++model.expired;
    } else {
      texts.emplace(text, Gathered{});
    }
  });
  for (const Sighting& row : rows) {
    const auto valid = texts.find(row.invitation);
    if (valid != texts.end()) gather(valid->second, row, exists);
  }
  for (auto& [text, gathered] : texts) {
    const CodeSighting sighting = *history.find(text);
    CodeCard& card = gathered.card;
    card.first_post = format_date(*sighting.earliest_post);
    card.expiry = format_date(*latest_expiry(sighting));
    card.days_left = days_between(today, *latest_expiry(sighting));
    card.text = std::string(text);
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
