#include "screen/finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "screen/pixel_loop.h"

namespace tieba {

namespace {

constexpr int block = 8;          // pixels a side of one threshold block
constexpr int reach = 2;          // blocks on each side whose means set the threshold
constexpr int min_contrast = 20;  // darkest to lightest grey in a neighbourhood with edges
constexpr int row_step = 2;       // rows searched: a pattern's core is at least 3 pixels high
constexpr int min_hits = 2;

// Which pixels of the raster are dark: those below the threshold of their
// block of block × block pixels.
class Binary {
 public:
  explicit Binary(const GreyImage& image);
  int width() const { return width_; }
  int height() const { return height_; }
  bool dark(int x, int y) const {
    return pixels_[std::size_t(y) * width_ + x] <
           threshold_[std::size_t(y / block) * across_ + x / block];
  }
  // Row y as bytes, 1 for dark.
  TIEBA_PIXEL_LOOP void row(int y, std::vector<std::uint8_t>& out) const;

  // Pixels of the given colour from (x, y) on, in steps of (dx, dy), up to limit.
  int run(int x, int y, int dx, int dy, bool colour, int limit) const {
    int n = 0;
    while (n < limit && x >= 0 && y >= 0 && x < width_ && y < height_ && dark(x, y) == colour) {
      ++n;
      x += dx;
      y += dy;
    }
    return n;
  }

 private:
  const std::uint8_t* pixels_;
  int width_, height_, across_;
  std::vector<std::uint8_t> threshold_;
};

struct BlockStats {
  std::uint32_t sum = 0;
  std::uint32_t count = 0;
  std::uint8_t low = 255, high = 0;
};

// Every fourth row is enough to know a block's grey and contrast.
std::vector<BlockStats> block_stats(const GreyImage& image, int across, int down) {
  std::vector<BlockStats> stats(std::size_t(across) * down);
  const int full = image.width / block;
  for (int y = 0; y < image.height; y += 4) {
    const std::uint8_t* row = image.pixels.data() + std::size_t(y) * image.width;
    BlockStats* line = stats.data() + std::size_t(y / block) * across;
    for (int b = 0; b < across; ++b) {
      const int begin = b * block, end = b < full ? begin + block : image.width;
      std::uint32_t sum = 0;
      std::uint8_t low = 255, high = 0;
      for (int x = begin; x < end; ++x) {
        sum += row[x];
        low = std::min(low, row[x]);
        high = std::max(high, row[x]);
      }
      BlockStats& s = line[b];
      s.sum += sum;
      s.count += end - begin;
      s.low = std::min(s.low, low);
      s.high = std::max(s.high, high);
    }
  }
  return stats;
}

Binary::Binary(const GreyImage& image)
    : pixels_(image.pixels.data()),
      width_(image.width),
      height_(image.height),
      across_((width_ + block - 1) / block) {
  const int down = (height_ + block - 1) / block;
  const std::vector<BlockStats> stats = block_stats(image, across_, down);
  // Mean grey, darkest and lightest over the blocks within `reach`: along
  // the rows of blocks, then down.
  const std::size_t count = stats.size();
  std::vector<std::uint32_t> mean(count), blocks(count), block_mean(count);
  for (std::size_t i = 0; i < count; ++i) block_mean[i] = stats[i].sum / stats[i].count;
  std::vector<std::uint8_t> low(count), high(count);
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across_; ++bx) {
      std::uint32_t sum = 0, n = 0;
      std::uint8_t lo = 255, hi = 0;
      for (int i = std::max(0, bx - reach); i <= std::min(across_ - 1, bx + reach); ++i) {
        const BlockStats& s = stats[std::size_t(by) * across_ + i];
        sum += block_mean[std::size_t(by) * across_ + i];
        ++n;
        lo = std::min(lo, s.low);
        hi = std::max(hi, s.high);
      }
      const std::size_t at = std::size_t(by) * across_ + bx;
      mean[at] = sum, blocks[at] = n, low[at] = lo, high[at] = hi;
    }
  }
  threshold_.resize(count);
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across_; ++bx) {
      std::uint32_t sum = 0, n = 0;
      int lo = 255, hi = 0;
      for (int j = std::max(0, by - reach); j <= std::min(down - 1, by + reach); ++j) {
        const std::size_t at = std::size_t(j) * across_ + bx;
        sum += mean[at];
        n += blocks[at];
        lo = std::min<int>(lo, low[at]);
        hi = std::max<int>(hi, high[at]);
      }
      threshold_[std::size_t(by) * across_ + bx] =
          std::uint8_t(hi - lo < min_contrast ? 0 : sum / n);
    }
  }
}

void Binary::row(int y, std::vector<std::uint8_t>& out) const {
  out.resize(width_);
  const std::uint8_t* in = pixels_ + std::size_t(y) * width_;
  const std::uint8_t* limits = threshold_.data() + std::size_t(y / block) * across_;
  const int full = width_ / block;
  for (int b = 0; b < full; ++b) {
    const std::uint8_t limit = limits[b];
    for (int i = 0; i < block; ++i) out[b * block + i] = in[b * block + i] < limit;
  }
  for (int x = full * block; x < width_; ++x) out[x] = in[x] < limits[full];
}

// Five runs, dark first, in the ratio 1:1:3:1:1 within half a module.
// Most rows of a photograph fail at once: whole numbers tell them, a little
// wider than the test itself.
bool finder_ratio(const std::array<int, 5>& runs) {
  const int total = std::accumulate(runs.begin(), runs.end(), 0);
  if (total < 7) return false;
  for (int i : {0, 1, 3, 4}) {
    if (14 * runs[i] < total || 14 * runs[i] > 3 * total) return false;
  }
  if (14 * runs[2] < 3 * total || 14 * runs[2] > 9 * total) return false;
  const float module = total / 7.0f, slack = module / 2;
  return std::abs(runs[0] - module) < slack && std::abs(runs[1] - module) < slack &&
         std::abs(runs[2] - 3 * module) < 3 * slack && std::abs(runs[3] - module) < slack &&
         std::abs(runs[4] - module) < slack;
}

struct Crossing {
  float offset = 0;  // of the core's centre from the start, in steps
  float module = 0;  // in steps
};

// The runs through (x, y), of the core's colour (dark: `core`), in direction
// (dx, dy) and back, each at most `limit` long, when they make a finder
// pattern.
bool cross(const Binary& binary, int x, int y, int dx, int dy, int limit, bool core,
           Crossing& crossing) {
  const int core_on = binary.run(x, y, dx, dy, core, limit);
  const int core_back = binary.run(x, y, -dx, -dy, core, limit);
  const int light_on = binary.run(x + core_on * dx, y + core_on * dy, dx, dy, !core, limit);
  const int light_back = binary.run(x - core_back * dx, y - core_back * dy, -dx, -dy, !core, limit);
  const int on = core_on + light_on, back = core_back + light_back;
  const int dark_on = binary.run(x + on * dx, y + on * dy, dx, dy, core, limit);
  const int dark_back = binary.run(x - back * dx, y - back * dy, -dx, -dy, core, limit);
  const std::array<int, 5> runs{dark_back, light_back, core_on + core_back - 1, light_on, dark_on};
  for (int run : runs) {
    if (run == 0 || run == limit) return false;
  }
  if (!finder_ratio(runs)) return false;
  crossing.offset = (core_on - core_back) / 2.0f;
  crossing.module = std::accumulate(runs.begin(), runs.end(), 0) / 7.0f;
  return true;
}

// Confirms a pattern found along a row, at the centre of its core: down the
// column, along the row again from the column's centre, and along a
// diagonal. Sizes may differ by a skew, not by much more.
bool confirm(const Binary& binary, int x, int y, int total, bool core, FinderPattern& found) {
  const int limit = 2 * total + 2;
  Crossing down, along, diagonal;
  if (!cross(binary, x, y, 0, 1, limit, core, down)) return false;
  const int cy = int(std::lround(y + down.offset));
  if (binary.dark(x, cy) != core || !cross(binary, x, cy, 1, 0, limit, core, along)) return false;
  const int cx = int(std::lround(x + along.offset));
  if (binary.dark(cx, cy) != core || !cross(binary, cx, cy, 1, 1, limit, core, diagonal)) {
    return false;
  }
  const float ratio = down.module / along.module;
  if (ratio < 0.4f || ratio > 2.5f) return false;
  found = {x + along.offset, y + down.offset, (down.module + along.module) / 2, 1};
  return true;
}

// The patterns found so far, and those among them that rows still to come
// can cross: the rows go down, and a hit joins a pattern within a module of
// its centre.
class Candidates {
 public:
  void add(const FinderPattern& hit) {
    for (std::size_t i : open_) {
      FinderPattern& p = patterns_[i];
      if (std::abs(p.x - hit.x) <= p.module && std::abs(p.y - hit.y) <= p.module &&
          hit.module < 2 * p.module && p.module < 2 * hit.module) {
        const float n = float(p.hits);
        p.x = (p.x * n + hit.x) / (n + 1);
        p.y = (p.y * n + hit.y) / (n + 1);
        p.module = (p.module * n + hit.module) / (n + 1);
        ++p.hits;
        return;
      }
    }
    open_.push_back(patterns_.size());
    patterns_.push_back(hit);
  }
  // Closes the patterns that no hit on row y or below can join: a hit's
  // centre lies at most a few modules above its row.
  void close_above(int y) {
    std::erase_if(open_, [&](std::size_t i) {
      const FinderPattern& p = patterns_[i];
      return p.y + 6 * p.module < y;
    });
  }
  std::size_t size() const { return patterns_.size(); }
  std::vector<FinderPattern> take() { return std::move(patterns_); }

 private:
  std::vector<FinderPattern> patterns_;
  std::vector<std::size_t> open_;
};

// Every run of one colour along a binarised row, as lengths, into `runs`,
// which holds one more than the row's pixels; returns how many. Sixty-four
// pixels at a time are packed into the bits of one word, compared with
// their left neighbours, and only the changes of colour among them are
// visited.
std::size_t row_runs(const std::vector<std::uint8_t>& row, int* runs) {
  static_assert(std::endian::native == std::endian::little, "byte x + i is bits 8i to 8i + 7");
  // Times eight bytes of 0 or 1, this sets bit 56 + i to byte i, without carries.
  constexpr std::uint64_t gather = 0x0102040810204080;
  int* out = runs;
  const std::size_t size = row.size();
  std::size_t start = 0, x = 0;
  std::uint64_t left = row[0];  // the colour of the pixel before the word
  for (; x + 64 <= size; x += 64) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) {
      std::uint64_t eight;
      std::memcpy(&eight, row.data() + x + 8 * k, 8);
      bits |= ((eight * gather) >> 56) << (8 * k);
    }
    for (std::uint64_t changes = bits ^ ((bits << 1) | left); changes != 0;
         changes &= changes - 1) {
      const std::size_t at = x + std::countr_zero(changes);
      *out++ = int(at - start);
      start = at;
    }
    left = bits >> 63;
  }
  for (x = std::max<std::size_t>(x, 1); x < size; ++x) {
    if (row[x] != row[x - 1]) {
      *out++ = int(x - start);
      start = x;
    }
  }
  *out++ = int(size - start);
  return std::size_t(out - runs);
}

// finder_ratio()'s tests in whole numbers, on five runs that add up to
// `total`, the core's first: it fails on most runs of a photograph.
inline bool whole_ratio_fits(const int* five, int total) {
  if (total < 7 || 14 * five[2] < 3 * total || 14 * five[2] > 9 * total) return false;
  for (int i : {0, 1, 3, 4}) {
    if (14 * five[i] < total || 14 * five[i] > 3 * total) return false;
  }
  return true;
}

}  // namespace

namespace {

// Patterns seen on fewer rows are dropped from `patterns`, which is sorted
// by hits.
FinderSearch finished(Candidates& candidates, bool overflowed) {
  FinderSearch search;
  search.overflowed = overflowed;
  search.candidates = candidates.take();
  search.patterns = search.candidates;
  std::erase_if(search.patterns, [](const FinderPattern& p) { return p.hits < min_hits; });
  std::stable_sort(search.patterns.begin(), search.patterns.end(),
                   [](const FinderPattern& a, const FinderPattern& b) { return a.hits > b.hits; });
  return search;
}

// Each run of five that starts with a run of the core's colour is tried, for
// dark cores and, with `light`, for light ones; a colour whose candidates
// overflow is tried no more.
FinderSearches search(const GreyImage& image, bool light) {
  if (image.width < 7 || image.height < 7) return {};
  const Binary binary(image);
  Candidates found[2];  // dark cores, light cores
  bool overflowed[2] = {false, !light};
  std::vector<int> runs(std::size_t(binary.width()) + 1);
  std::vector<std::uint8_t> row;
  for (int y = 0; y < binary.height() && !(overflowed[0] && overflowed[1]); y += row_step) {
    binary.row(y, row);
    const std::size_t count = row_runs(row, runs.data());
    for (Candidates& c : found) c.close_above(y);
    if (count < 5) continue;
    const bool first_dark = row[0] != 0;
    // The five runs from run i on add up to `total`, and start at `start`.
    int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    for (std::size_t i = 0, start = 0;; start += runs[i], total += runs[i + 5] - runs[i], ++i) {
      const bool core = first_dark == (i % 2 == 0);
      const int colour = core ? 0 : 1;
      const int* at_i = runs.data() + i;
      if (!overflowed[colour] && whole_ratio_fits(at_i, total)) {
        const std::array<int, 5> five{at_i[0], at_i[1], at_i[2], at_i[3], at_i[4]};
        FinderPattern pattern;
        if (finder_ratio(five) && confirm(binary, int(start) + five[0] + five[1] + five[2] / 2, y,
                                          total, core, pattern)) {
          found[colour].add(pattern);
        }
      }
      if (i + 5 >= count) break;
    }
    for (int colour : {0, 1}) overflowed[colour] |= found[colour].size() > most_candidates;
  }
  return {finished(found[0], overflowed[0]), finished(found[1], light && overflowed[1])};
}

}  // namespace

FinderSearch search_finders(const GreyImage& image) { return search(image, false).dark; }

FinderSearches search_finders_both(const GreyImage& image) { return search(image, true); }

std::vector<FinderPattern> finder_patterns(const GreyImage& image) {
  return search_finders(image).patterns;
}

namespace {

float distance(const FinderPattern& a, const FinderPattern& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Could a and b be two corners of one code? Their finder centres lie 14
// modules apart in the smallest code and within 60 in any that a picture
// shows legibly; skew stretches that a little.
bool same_code(const FinderPattern& a, const FinderPattern& b) {
  const float module = (a.module + b.module) / 2;
  if (a.module > 1.7f * b.module || b.module > 1.7f * a.module) return false;
  const float apart = distance(a, b) / module;
  return apart >= 9 && apart <= 90;
}

struct Box {
  float left, top, right, bottom;
  void add(float x, float y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

// A code's finders sit on three corners; the fourth lies across from the one
// between the other two, the corner facing the longest side.
Box group_box(const std::vector<FinderPattern>& group) {
  const FinderPattern& first = group[0];
  Box box{first.x, first.y, first.x, first.y};
  for (const FinderPattern& p : group) box.add(p.x, p.y);
  const float module =
      std::accumulate(group.begin(), group.end(), 0.0f,
                      [](float sum, const FinderPattern& p) { return sum + p.module; }) /
      group.size();
  float margin = 7.5f * module;                 // half a finder and the quiet zone
  if (group.size() == 1) margin = 37 * module;  // a version-4 code, any way round
  // The third corner lies to either side of two adjacent ones.
  if (group.size() == 2) margin += distance(first, group[1]);
  if (group.size() == 3) {
    auto d2 = [](const FinderPattern& a, const FinderPattern& b) {
      return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    };
    const float ab = d2(group[0], group[1]), bc = d2(group[1], group[2]),
                ca = d2(group[2], group[0]);
    const int corner = ab >= bc && ab >= ca ? 2 : bc >= ca ? 0 : 1;
    const FinderPattern& c = group[corner];
    const FinderPattern& p = group[(corner + 1) % 3];
    const FinderPattern& q = group[(corner + 2) % 3];
    box.add(p.x + q.x - c.x, p.y + q.y - c.y);
  }
  return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

}  // namespace

std::vector<Region> code_regions(const std::vector<FinderPattern>& patterns, int width, int height,
                                 std::size_t most) {
  // Groups joined through same_code(), in the order of their best pattern.
  std::vector<int> group_of(patterns.size(), -1);
  std::vector<std::vector<FinderPattern>> groups;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (group_of[i] >= 0) continue;
    group_of[i] = int(groups.size());
    std::vector<std::size_t> members{i};
    for (std::size_t m = 0; m < members.size(); ++m) {
      for (std::size_t j = 0; j < patterns.size(); ++j) {
        if (group_of[j] < 0 && same_code(patterns[members[m]], patterns[j])) {
          group_of[j] = group_of[i];
          members.push_back(j);
        }
      }
    }
    std::vector<FinderPattern> group;
    for (std::size_t m : members) group.push_back(patterns[m]);
    groups.push_back(std::move(group));
  }
  std::vector<Region> regions;
  for (const auto& group : groups) {
    if (regions.size() >= most) break;
    const Box box = group_box(group);
    const int left = std::max(0, int(box.left)), top = std::max(0, int(box.top));
    const int right = std::min(width, int(std::ceil(box.right)));
    const int bottom = std::min(height, int(std::ceil(box.bottom)));
    if (right - left >= 21 && bottom - top >= 21) {
      regions.push_back({left, top, right - left, bottom - top});
    }
  }
  return regions;
}

namespace {

// Is c the corner between p and q?
bool right_corner(const FinderPattern& c, const FinderPattern& p, const FinderPattern& q) {
  const float m = c.module;
  if (std::abs(p.module - m) > 0.4f * m || std::abs(q.module - m) > 0.4f * m) return false;
  const float ax = p.x - c.x, ay = p.y - c.y, bx = q.x - c.x, by = q.y - c.y;
  const float a = std::hypot(ax, ay), b = std::hypot(bx, by);
  if (a < 12 * m || a > 90 * m || std::abs(a - b) > 0.3f * std::max(a, b)) return false;
  return std::abs(ax * bx + ay * by) <= 0.35f * a * b;
}

}  // namespace

bool corners_of_a_code(const std::vector<FinderPattern>& patterns) {
  const std::size_t n = std::min(patterns.size(), most_corner_patterns);
  for (std::size_t c = 0; c < n; ++c) {
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (p != c && q != c && right_corner(patterns[c], patterns[p], patterns[q])) return true;
      }
    }
  }
  return false;
}

}  // namespace tieba
