#include "record/code_history.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "record/index_format.h"

namespace tieba {

namespace {

constexpr Date epoch{1970, 1, 1};

// A day as the number of days since 1969-12-31, 1970-01-01 to 2149-06-06;
// 0 for none, and for a day outside that range.
std::uint16_t day_number(std::optional<Date> date) {
  if (!date || date->year < 1970 || date->year > 2149) return 0;
  // The + 1 keeps 0 free for none: 1970-01-01 is 1 and 1970-01-02 is 2. The year test lets all of
  // 2149 through, so the upper end is checked again below.
  const int n = days_between(epoch, *date) + 1;
  return n >= 1 && n <= 0xFFFF ? static_cast<std::uint16_t>(n) : 0;
}

// The reverse of day_number; `n` must not be 0.
Date day_of(std::uint16_t n) { return days_after(epoch, n - 1); }

// The least of two day numbers, 0 standing for none.
std::uint16_t least(std::uint16_t a, std::uint16_t b) {
  // A plain minimum would let 0, which means no day, win over a real one.
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

std::uint64_t rotl(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct HashKey {
  std::uint64_t k0, k1;
};

// Drawn once per process and shared by all histories, so entries can be compared and passed
// between them. Hashes mean nothing in another run and must not be saved.
const HashKey& run_key() {
  static const HashKey key = [] {
    std::random_device device;
    auto draw = [&device] {
      return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
    };
    return HashKey{draw(), draw()};
  }();
  return key;
}

// SipHash-1-3 of the text under the run's key.
std::uint64_t keyed_hash(std::string_view text) {
  const HashKey& key = run_key();
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ key.k0, v1 = 0x646f72616e646f6dULL ^ key.k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ key.k0, v3 = 0x7465646279746573ULL ^ key.k1;
  auto round = [&] {
    v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
    v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
  };
  auto take = [&](std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  };
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t m;
    std::memcpy(&m, text.data() + at, 8);
    take(m);
  }
  // The last word holds the length modulo 256 in its top byte and the remaining 0 to 7 bytes
  // below. A text of 10 bytes gives one whole word, then 2 bytes in the low end and 10 at the top.
  std::uint64_t last = static_cast<std::uint64_t>(text.size() & 0xFF) << 56;
  for (std::size_t i = at; i < text.size(); ++i) {
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * (i - at));
  }
  take(last);
  v2 ^= 0xFF;
  round(), round(), round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// 12 bytes a text.
struct Entry {
  // The key is split because a 64-bit member would usually align the entry to 8 bytes and pad it
  // to 16.
  std::uint32_t key_high, key_low;
  std::uint16_t first_day, earliest_post;

  std::uint64_t key() const { return static_cast<std::uint64_t>(key_high) << 32 | key_low; }
  // Both entries must have the same key. first_day is never 0, since add() refuses such rows, so a
  // plain minimum is enough; earliest_post may be 0.
  void fold(const Entry& other) {
    first_day = std::min(first_day, other.first_day);
    earliest_post = least(earliest_post, other.earliest_post);
  }
};

Entry entry(std::uint64_t key, std::uint16_t first_day, std::uint16_t earliest_post) {
  return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), first_day,
          earliest_post};
}

bool by_key(const Entry& a, const Entry& b) { return a.key() < b.key(); }

CodeSighting sighting_of(const Entry& entry) {
  CodeSighting sighting{day_of(entry.first_day), std::nullopt};
  if (entry.earliest_post != 0) sighting.earliest_post = day_of(entry.earliest_post);
  return sighting;
}

// Entries in blocks of a fixed size, so that growing never copies more than
// a block and never holds the whole twice; the last block grows as needed.
class Blocks {
 public:
  static constexpr std::size_t block = std::size_t{1} << 16;

  std::size_t size() const { return size_; }
  // Works because every block but the last is full: entry 65537 is place 1 of block 1.
  Entry& operator[](std::size_t i) { return blocks_[i / block][i % block]; }
  const Entry& operator[](std::size_t i) const { return blocks_[i / block][i % block]; }
  void grow(std::size_t size) {
    while (size_ < size) {
      if (blocks_.empty() || blocks_.back().size() == block) blocks_.emplace_back();
      std::vector<Entry>& last = blocks_.back();
      // Fills the last block before another is begun: growing from 65000 to 66000 adds 536 entries
      // here and 464 to a new block.
      const std::size_t more = std::min(block - last.size(), size - size_);
      last.resize(last.size() + more);
      size_ += more;
    }
  }
  // The place of `key`, or size() when it is not there.
  std::size_t find(std::uint64_t key) const {
    // Binary search for the first key not below `key`; it relies on the entries being in key
    // order.
    std::size_t low = 0, high = size_;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if ((*this)[mid].key() < key) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low < size_ && (*this)[low].key() == key ? low : size_;
  }

 private:
  std::vector<std::vector<Entry>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace

// `sorted` holds each key once, in order; rows added go to `pending` and
// are folded in before the next look-up, or when pending is full.
struct CodeHistory::Entries {
  static constexpr std::size_t pending_limit = std::size_t{1} << 16;
  Blocks sorted;
  std::vector<Entry> pending;

  void add(const Entry& entry) {
    pending.push_back(entry);
    if (pending.size() == pending_limit) settle();
  }

  // Folds `pending` into `sorted`: the keys known in place, the new ones
  // merged in from the back.
  void settle() {
    if (pending.empty()) return;
    // Sorting puts equal keys side by side, and the first pass folds each group into one entry.
    // Folding takes minimums, so the order within a group does not matter.
    std::sort(pending.begin(), pending.end(), by_key);
    std::size_t fresh = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (fresh > 0 && pending[fresh - 1].key() == pending[i].key()) {
        pending[fresh - 1].fold(pending[i]);
      } else {
        pending[fresh++] = pending[i];
      }
    }
    pending.resize(fresh);
    // The second pass folds known keys in place and moves the new ones, still in order, to the
    // front of `pending`.
    fresh = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const std::size_t at = sorted.find(pending[i].key());
      if (at == sorted.size()) {
        pending[fresh++] = pending[i];
      } else {
        sorted[at].fold(pending[i]);
      }
    }
    std::size_t old = sorted.size();
    sorted.grow(old + fresh);
    // Filling from the back never overwrites an old entry that is still to be moved. With 2, 5, 9
    // stored and 4, 7 new, the places are written as 9, 7, 5, 4, and 2 stays where it is.
    for (std::size_t to = old + fresh; fresh > 0;) {
      if (old > 0 && sorted[old - 1].key() > pending[fresh - 1].key()) {
        sorted[--to] = sorted[--old];
      } else {
        sorted[--to] = pending[--fresh];
      }
    }
    pending.clear();
    // clear() keeps the memory, so it is given back separately.
    pending.shrink_to_fit();
  }
};

std::optional<Date> latest_expiry(const CodeSighting& sighting) {
  if (!sighting.earliest_post) return std::nullopt;
  return latest_expiry(*sighting.earliest_post);
}

bool still_valid(const CodeSighting& sighting, Date today) {
  const std::optional<Date> expiry = latest_expiry(sighting);
  // The expiry day itself still counts as valid; a sighting without a post date never does.
  return expiry && !earlier_date(*expiry, today);
}

std::optional<Date> counted_post_day(std::string_view day, std::string_view post_date) {
  const std::optional<Date> posted = post_day(post_date);
  const std::optional<Date> found = post_day(day);
  // A post cannot be later than the day it was found: found on the 18th and dated the 20th, it
  // counts as the 18th. Without a readable post date the result is none, even when the day is
  // known.
  if (posted && found && earlier_date(*found, *posted)) return found;
  return posted;
}

CodeHistory::CodeHistory() : entries_(std::make_unique<Entries>()) {}
// Defined here, where Entries is complete, as unique_ptr needs. A history that was moved from has
// no entries and may only be destroyed or assigned to.
CodeHistory::~CodeHistory() = default;
CodeHistory::CodeHistory(CodeHistory&&) noexcept = default;
CodeHistory& CodeHistory::operator=(CodeHistory&&) noexcept = default;

// Const for callers, yet it rearranges the entries, so even look-ups on one history from two
// threads need a lock.
void CodeHistory::settle() const { entries_->settle(); }

void CodeHistory::add(std::string_view day, std::string_view invitation,
                      std::string_view post_date) {
  const std::uint16_t seen = day_number(post_day(day));
  // Without a usable day the row is dropped; without a usable post date it is kept as undated.
  if (invitation.empty() || seen == 0) return;
  const std::uint16_t posted = day_number(counted_post_day(day, post_date));
  entries_->add(entry(keyed_hash(invitation), seen, posted));
}

void CodeHistory::add(const CodeHistory& other) {
  other.settle();
  const Blocks& sorted = other.entries_->sorted;
  for (std::size_t i = 0; i < sorted.size(); ++i) entries_->add(sorted[i]);
}

void CodeHistory::add_from(const CodeHistory& other, std::string_view invitation) {
  other.settle();
  const Blocks& sorted = other.entries_->sorted;
  const std::size_t at = sorted.find(keyed_hash(invitation));
  if (at != sorted.size()) entries_->add(sorted[at]);
}

std::optional<CodeSighting> CodeHistory::find(std::string_view invitation) const {
  settle();
  const Blocks& sorted = entries_->sorted;
  const std::size_t at = sorted.find(keyed_hash(invitation));
  if (at == sorted.size()) return std::nullopt;
  return sighting_of(sorted[at]);
}

std::size_t CodeHistory::size() const {
  settle();
  return entries_->sorted.size();
}

std::optional<CodeSighting> find_in(const CodeHistory& a, const CodeHistory& b,
                                    std::string_view invitation) {
  std::optional<CodeSighting> one = a.find(invitation);
  const std::optional<CodeSighting> other = b.find(invitation);
  if (!one || !other) return one ? one : other;
  // The two dates are chosen separately, so the first day may come from one history and the
  // earliest post from the other.
  if (earlier_date(other->first_day, one->first_day)) one->first_day = other->first_day;
  if (other->earliest_post &&
      (!one->earliest_post || earlier_date(*other->earliest_post, *one->earliest_post))) {
    one->earliest_post = other->earliest_post;
  }
  return one;
}

SightingCounts count_sightings(const CodeHistory& a, const CodeHistory& b, Date today) {
  a.settle();
  b.settle();
  // Expired: the earliest post lies more than invitation_days before today.
  const int last_valid_post = days_between(epoch, today) + 1 - invitation_days;
  SightingCounts counts;
  auto count = [&](const Entry& entry) {
    // Tested first, because 0 would also be below the limit and count as expired.
    if (entry.earliest_post == 0) {
      ++counts.undated;
    } else if (entry.earliest_post < last_valid_post) {
      ++counts.expired;
    }
  };
  const Blocks& x = a.entries_->sorted;
  const Blocks& y = b.entries_->sorted;
  std::size_t i = 0, j = 0;
  // Walks both ordered stores together, so that a text in both is counted once.
  while (i < x.size() || j < y.size()) {
    if (j == y.size() || (i < x.size() && x[i].key() < y[j].key())) {
      count(x[i++]);
    } else if (i == x.size() || y[j].key() < x[i].key()) {
      count(y[j++]);
    } else {
      Entry both = x[i++];
      // A text dated in only one history counts as dated.
      both.fold(y[j++]);
      count(both);
    }
  }
  return counts;
}

std::vector<std::string> fold_days(const std::filesystem::path& archive_root, std::string_view from,
                                   std::string_view until, CodeHistory& history,
                                   const std::function<void(const IndexFileInfo&)>& problem) {
  std::vector<std::string> days = run_days(archive_root);
  if (!until.empty()) {
    days.erase(std::lower_bound(days.begin(), days.end(), until), days.end());
  }
  days.erase(days.begin(), std::lower_bound(days.begin(), days.end(), from));
  for (const std::string& day : days) {
    for (const std::filesystem::path& path : day_index_files(archive_root / day)) {
      const IndexFileInfo info =
          read_index_file(path, [&](IndexRow& row) { history.add(day, row); });
      if (!info.problem.empty()) problem(info);
    }
  }
  return days;
}

EarlierDays::EarlierDays(std::filesystem::path archive_root, std::string until)
    : root_(std::move(archive_root)), until_(std::move(until)) {}

std::shared_ptr<EarlierDays> EarlierDays::before_run(const std::filesystem::path& archive_root,
                                                     Date run_date) {
  return std::make_shared<EarlierDays>(archive_root,
                                       format_date(days_before(run_date, recent_days)));
}

const CodeHistory& EarlierDays::history() {
  if (!folded_) fold();
  return history_;
}

const std::vector<std::string>& EarlierDays::problems() {
  if (!folded_) fold();
  return problems_;
}

void EarlierDays::fold() {
  // Set before reading, so a fold that fails is not tried again; rows added before the failure
  // stay.
  folded_ = true;
  // Here an empty limit means no days, while fold_days would take it as all of them.
  if (until_.empty()) return;
  try {
    fold_days(root_, "", until_, history_,
              [this](const IndexFileInfo& info) { problems_.push_back(info.problem); });
  } catch (const std::exception& error) {
    problems_.push_back(error.what());
  }
}

}  // namespace tieba
