// The index reader, on files as people and spreadsheets leave them. The
// input's first byte drives how the rest arrives: the same bytes read in
// one piece and in pieces of varying size must give the same rows, as long
// as the encoding told from the first piece is the same; the row left
// unended before the end must be the one the end hands on (in UTF-8); and
// the fold of the rows must take them without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/code_history.h"
#include "record/index_reader.h"
#include "testing/fuzz_seeds.h"

namespace {

namespace t = tieba::testing;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

using Fields = std::vector<std::string>;

Fields fields(const tieba::IndexRow& row) {
  Fields all;
  for (const tieba::IndexColumn& column : tieba::index_columns) all.push_back(row.*column.field);
  return all;
}

struct Read {
  tieba::IndexFileInfo info;
  std::vector<Fields> rows;
  std::vector<Fields> pending;  // what pending_row gave just before the end
};

Read read(std::string_view text, std::uint8_t plan) {
  Read result;
  tieba::IndexParser parser("index.csv");
  const tieba::EachRow keep = [&](tieba::IndexRow& row) { result.rows.push_back(fields(row)); };
  std::uint32_t state = plan * 2654435761u + 1;
  while (!text.empty()) {
    state = state * 1103515245u + 12345u;
    const std::size_t length =
        plan == 0 ? text.size() : std::min<std::size_t>(text.size(), 1 + (state >> 8) % 97);
    parser.feed(text.substr(0, length), keep);
    text.remove_prefix(length);
  }
  parser.pending_row([&](tieba::IndexRow& row) { result.pending.push_back(fields(row)); });
  const std::size_t before = result.rows.size();
  parser.finish(keep);
  result.info = parser.info();
  // GBK bytes that end the text unconverted are only read at the end.
  if (result.info.encoding == "UTF-8") {
    check(result.rows.size() - before <= 1);
    check(result.pending == std::vector<Fields>(result.rows.begin() + before, result.rows.end()));
  }
  return result;
}

t::Seeds make_seeds() {
  const std::string header = "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现\r\n";
  return {
      {"own", "\x01\xEF\xBB\xBF" + header + "2026-12-18 09:30:12,a.jpg,'=x,t,2026-12-17,,p,\r\n"},
      {"hand-edited", "\x02邀请链接,备注\n\"open,quote\n,,\r\n'''+y,z"},
      {"gbk", std::string("\x03\xD1\xFB\xC7\xEB\xC1\xB4\xBD\xD3,\xB1\xB8\xD7\xA2\r\n") +
                  "\xC9\xA8\xC2\xEB,\xFF\x80\r\n"},
      {"marks", "\x04\xEF\xBB\xBF\xEF\xBB\xBF" + header + ",,A,,2026-2-30\r\n,,A,,2026-1-1"},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Read whole = read(text, 0);
  const Read pieces = read(text, data[0] == 0 ? 1 : data[0]);
  if (whole.info.encoding == pieces.info.encoding) {
    check(whole.rows == pieces.rows);
    check(whole.info.status == pieces.info.status && whole.info.rows == pieces.info.rows);
  }
  tieba::CodeHistory history;
  for (const Fields& row : whole.rows) history.add("2026-12-18", row[2], row[4]);
  for (const Fields& row : whole.rows) {
    if (!row[2].empty()) check(history.find(row[2]).has_value());
  }
  return 0;
}
