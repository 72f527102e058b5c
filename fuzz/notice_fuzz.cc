// The notice file and the version numbers in it. The input's first line is
// the program's own version (1.0 when it is not one), the rest the notice
// body. The notice read must agree with the notice format read line by line
// here; every line that parses as a version joins a set in which the order
// must be antisymmetric and transitive and, where the groups are small,
// agree with plain number comparison.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/notice.h"
#include "control/version.h"
#include "platform/utf8.h"
#include "testing/fuzz_seeds.h"

namespace {

namespace t = tieba::testing;
using tieba::Notice;
using tieba::Version;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// The groups of a version as numbers, or nullopt when the text is not a
// version; a group of more than 18 significant digits is nullopt inside,
// for it does not fit the plain comparison.
std::optional<std::vector<std::optional<unsigned long long>>> groups_of(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::vector<std::optional<unsigned long long>> groups;
  for (;;) {
    const std::size_t dot = text.find('.');
    std::string_view group = text.substr(0, dot);
    if (group.empty()) return std::nullopt;
    for (char c : group) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    while (group.starts_with('0')) group.remove_prefix(1);
    unsigned long long value = 0;
    for (char c : group) value = value * 10 + (c - '0');
    groups.push_back(group.size() <= 18 ? std::optional(value) : std::nullopt);
    if (dot == std::string_view::npos) return groups;
    text.remove_prefix(dot + 1);
  }
}

struct Parsed {
  Version version;
  std::vector<std::optional<unsigned long long>> groups;
};

std::optional<std::strong_ordering> plain_order(const Parsed& a, const Parsed& b) {
  const std::size_t n = std::max(a.groups.size(), b.groups.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = i < a.groups.size() ? a.groups[i] : 0ULL;
    const auto y = i < b.groups.size() ? b.groups[i] : 0ULL;
    if (!x || !y) return std::nullopt;
    if (*x != *y) return *x <=> *y;
  }
  return std::strong_ordering::equal;
}

std::optional<Parsed> parse(std::string_view text) {
  const std::optional<Version> version = Version::parse(text);
  const auto groups = groups_of(text);
  check(version.has_value() == groups.has_value());
  if (!version) return std::nullopt;
  return Parsed{*version, *groups};
}

void check_order(const std::vector<Parsed>& versions) {
  for (const Parsed& a : versions) {
    check((a.version <=> a.version) == 0 && a.version == a.version);
    for (const Parsed& b : versions) {
      const std::strong_ordering ab = a.version <=> b.version;
      check(ab == (0 <=> (b.version <=> a.version)));
      check((ab == 0) == (a.version == b.version));
      if (const auto plain = plain_order(a, b)) check(ab == *plain);
      for (const Parsed& c : versions) {
        const std::strong_ordering bc = b.version <=> c.version;
        if (ab == bc) check((a.version <=> c.version) == ab);
      }
    }
  }
}

// What read_notice must give for a 2xx reply, or nullopt where it must throw.
std::optional<Notice> expected_notice(std::string_view body, const Version& own) {
  if (!tieba::is_valid_utf8(body)) return std::nullopt;
  const std::vector<std::string_view> lines = lines_of(body);
  const std::optional<Version> newest = Version::parse(lines[0]);
  if (!newest) return std::nullopt;
  Notice notice;
  if (*newest > own) {
    if (lines.size() < 3) return std::nullopt;
    notice.kind = Notice::Kind::update;
    notice.address = lines[1];
    notice.message = lines[2];
  } else {
    if (lines.size() < 4) return std::nullopt;
    if (lines[3] != "0") notice.kind = Notice::Kind::announcement, notice.announcement = lines[3];
  }
  return notice;
}

std::optional<Notice> read(const tieba::HttpReply& reply, const Version& own) {
  try {
    return tieba::read_notice(reply, own);
  } catch (const tieba::NoticeUnreadable&) {
    return std::nullopt;
  }
}

bool same(const std::optional<Notice>& a, const std::optional<Notice>& b) {
  if (!a || !b) return !a && !b;
  return a->kind == b->kind && a->announcement == b->announcement && a->message == b->message &&
         a->address == b->address;
}

t::Seeds make_seeds() {
  return {
      {"announcement", "1.0\n1.0\nhttps://example.invalid/get\n更新说明\n公告：欢迎\n"},
      {"nothing", "1.0\r\n1.0\r\nhttps://example.invalid/get\r\n-\r\n0\r\n"},
      {"update", "1.0\n 1.0.1\t\nhttps://example.invalid/get\n新版本\n0\n"},
      {"short", "2.5\n2.10\nhttps://example.invalid/get"},
      {"long-groups", "0010.99999999999999999999\n10.100000000000000000000\na\nb\n0\n"},
      {"not-a-version", "1.0\nv1.1\na\nb\nc\n"},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view body =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  const Version own = Version::parse(input.substr(0, line_end)).value_or(*Version::parse("1.0"));

  const std::string copy(body);
  check(same(read({200, copy, ""}, own), expected_notice(body, own)));
  check(!read({404, copy, ""}, own));

  std::vector<Parsed> versions;
  for (std::string_view line : lines_of(input)) {
    if (versions.size() == 8) break;
    if (auto parsed = parse(line)) versions.push_back(std::move(*parsed));
  }
  check_order(versions);
  return 0;
}
