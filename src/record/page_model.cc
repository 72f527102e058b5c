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
  std::unordered_set<std::string_view> forums;
  std::string_view name_day;  // the day of the row the group's name is from
};

// A text that the rows show, and what orders its card.
struct Candidate {
  bool valid = false;
  CodeSighting sighting{};
  std::optional<Date> card_expiry;  // the earliest card date of its rows
  std::string_view last_day;        // the latest day of its rows
  std::string_view text;
};

bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0:", 4)) == std::string::npos;
}

void gather(Gathered& gathered, const Sighting& row, const PictureExists& exists) {
  CodeCard& card = gathered.card;
  ++card.sightings;
  if (is_link_address(row.thread) && gathered.threads.insert(row.thread).second) {
    card.threads.push_back(row.thread);
    card.thread_titles.push_back(row.title);
  }
  if (is_plain_file_name(row.file) && !gathered.pictures.contains({row.day, row.file}) &&
      exists(row.day, row.file)) {
    gathered.pictures.emplace(row.day, row.file);
    card.pictures.push_back(row.day + "/" + row.file);
  }
  gathered.days.insert(row.day);
  if (!row.forum.empty() && gathered.forums.insert(row.forum).second) {
    card.forums.push_back(row.forum);
  }
  if (!row.group_name.empty() && row.day >= gathered.name_day) {
    card.group_name = row.group_name;
    gathered.name_day = row.day;
  }
}

// The earlier of the two days, either of which may be none.
void keep_earliest(std::optional<Date>& kept, std::optional<Date> day) {
  if (day && (!kept || earlier_date(*day, *kept))) kept = day;
}

int day_key(Date date) { return date.year * 10000 + date.month * 100 + date.day; }

// Newest first post first, then the latest seen, then by text.
bool shown_before(const Candidate* a, const Candidate* b) {
  const int a_post = day_key(*a->sighting.earliest_post);
  const int b_post = day_key(*b->sighting.earliest_post);
  return std::tie(b_post, b->last_day, a->text) < std::tie(a_post, a->last_day, b->text);
}

// The valid texts that `rows` show, in the page's order, the first
// `max_cards` of them; the count of the others goes to `more`.
std::vector<const Candidate*> chosen(std::unordered_map<std::string_view, Candidate>& texts,
                                     std::size_t max_cards, int& more) {
  std::vector<const Candidate*> valid;
  for (auto& [text, candidate] : texts) {
    candidate.text = text;
    if (candidate.valid) valid.push_back(&candidate);
  }
  const std::size_t shown = std::min(max_cards, valid.size());
  std::partial_sort(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(shown), valid.end(),
                    shown_before);
  more = static_cast<int>(valid.size() - shown);
  valid.resize(shown);
  return valid;
}

}  // namespace

bool may_be_valid(const Sighting& row, Date today) {
  const std::optional<Date> posted = counted_post_day(row.day, row.post_date);
  return !posted || !earlier_date(latest_expiry(*posted), today);
}

PageModel page_model(const std::vector<Sighting>& rows, Date today, const PictureExists& exists,
                     std::size_t max_cards) {
  CodeHistory history;
  std::vector<const Sighting*> all;
  for (const Sighting& row : rows) {
    history.add(row.day, row.invitation, row.post_date);
    all.push_back(&row);
  }
  const SightingCounts counts = count_sightings(history, CodeHistory(), today);
  return page_model(all, history, counts, today, exists, max_cards);
}

PageModel page_model(const std::vector<const Sighting*>& rows, const CodeHistory& history,
                     SightingCounts counts, Date today, const PictureExists& exists,
                     std::size_t max_cards) {
  PageModel model{.today = today,
                  .cards = {},
                  .more = 0,
                  .expired = counts.expired,
                  .undated = counts.undated,
                  .problems = {}};
  // Cards are made from the rows: a text the fold holds that no row shows
  // any more (an index edited by hand since) gets none.
  std::unordered_map<std::string_view, Candidate> texts;
  for (const Sighting* row : rows) {
    auto [at, added] = texts.try_emplace(row->invitation);
    Candidate& candidate = at->second;
    if (added) {
      const std::optional<CodeSighting> sighting = history.find(row->invitation);
      candidate.valid = sighting && still_valid(*sighting, today);
      if (sighting) candidate.sighting = *sighting;
    }
    candidate.last_day = std::max<std::string_view>(candidate.last_day, row->day);
    keep_earliest(candidate.card_expiry, post_day(row->card_expiry));
  }
  for (auto& [text, candidate] : texts) {
    if (candidate.valid && candidate.card_expiry && earlier_date(*candidate.card_expiry, today)) {
      candidate.valid = false;
      ++model.expired_by_card;
    }
  }
  const std::vector<const Candidate*> shown = chosen(texts, max_cards, model.more);
  std::unordered_map<std::string_view, Gathered> cards;
  for (const Candidate* candidate : shown) cards.try_emplace(candidate->text);
  for (const Sighting* row : rows) {
    const auto card = cards.find(row->invitation);
    if (card != cards.end()) gather(card->second, *row, exists);
  }
  for (const Candidate* candidate : shown) {
    Gathered& gathered = cards.at(candidate->text);
    CodeCard& card = gathered.card;
    const Date expiry = *latest_expiry(candidate->sighting);
    card.text = std::string(candidate->text);
    card.first_post = format_date(*candidate->sighting.earliest_post);
    card.expiry = format_date(expiry);
    const std::optional<Date> card_expiry = candidate->card_expiry;
    const bool by_card = card_expiry && !earlier_date(expiry, *card_expiry);
    if (by_card) card.card_expiry = format_date(*card_expiry);
    card.days_left = days_between(today, by_card ? *card_expiry : expiry);
    card.days.assign(gathered.days.begin(), gathered.days.end());
    model.cards.push_back(std::move(card));
  }
  return model;
}

}  // namespace tieba
