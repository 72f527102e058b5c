/*
 * Holds the CSV writer and reader to each other: what csv_text writes, csv_records must give back
 * field for field, and text edited by hand or damaged must still read predictably. The first four
 * tests compare whole texts or records exactly. The last one drives CsvReader itself, because
 * csv_records does not tell how many records were skipped.
 */
#include "record/csv.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace tieba {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

constexpr char bom[] = "\xEF\xBB\xBF";

TEST(CsvTest, FieldsAreQuotedAndGuardedForSpreadsheets) {
  struct Case {
    std::string field;
    std::string written;
  };
  for (const Case& c : std::vector<Case>{
           {"https://weixin.qq.com/g/AwYAAHxx-Hb9", "https://weixin.qq.com/g/AwYAAHxx-Hb9"},
           {"", ""},
           {"a,b", "\"a,b\""},
           {"say \"hi\"", "\"say \"\"hi\"\"\""},
           {"\"", "\"\"\"\""},
           {"line\nbreak", "\"line\nbreak\""},
           {"line\r\nbreak", "\"line\r\nbreak\""},
           {"=HYPERLINK(\"https://evil.example/\")",
            "\"'=HYPERLINK(\"\"https://evil.example/\"\")\""},
           {"=1+2", "'=1+2"},
           {"+1", "'+1"},
           {"-1", "'-1"},
           {"@SUM(A1)", "'@SUM(A1)"},
           {"\tx", "'\tx"},
           {"\rx", "\"'\rx\""},
           {"=a,b", "\"'=a,b\""},
           {"a=b", "a=b"},
           {" =a", " =a"},
           {"'=a", "''=a"},
           {"''+a", "'''+a"},
           {"'a", "'a"},
           {"'", "'"},
           {"中文 https://weixin.qq.com/g/x", "中文 https://weixin.qq.com/g/x"}}) {
    SCOPED_TRACE(c.field);
    // The second field keeps the row from being blank, as the reader drops a record whose fields
    // are all empty. '=a is written as ''=a and loses exactly one ' on the way back.
    EXPECT_EQ(csv_text({{c.field, "x"}}), bom + c.written + ",x\r\n");
    EXPECT_THAT(csv_records(csv_text({{c.field, "x"}})), ElementsAre(ElementsAre(c.field, "x")));
  }
}

TEST(CsvTest, RecordsAreEndedByCrlfAfterAMarkAndAHeader) {
  // The row of two empty fields is still written, as a lone comma; only the reader leaves blank
  // records out.
  EXPECT_EQ(csv_text({{"发现时间", "文件"}, {"2026-12-18 09:30:00", "a.jpg"}, {"", ""}}),
            std::string(bom) + "发现时间,文件\r\n2026-12-18 09:30:00,a.jpg\r\n,\r\n");
  EXPECT_EQ(csv_text({}), bom);
}

TEST(CsvTest, EditedOrDamagedTextIsReadAsFarAsItGoes) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<CsvRecord> records;
  };
  // A ' comes off only where the writer would have put one: ''=4 reads as '=4, while 'x keeps its
  // own. A pair of quotes with nothing between them adds no bytes, so that line is as blank as a
  // lone comma.
  for (const Case& c : std::vector<Case>{
           {"empty", "", {}},
           {"only the mark", bom, {}},
           {"no mark, LF ends", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
           {"CR ends", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
           {"last record unended", std::string(bom) + "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
           {"blank lines", "\r\na,b\r\n\r\n,\r\n\"\"\r\nc\r\n", {{"a", "b"}, {"c"}}},
           {"empty fields kept", "a,,\r\n", {{"a", "", ""}}},
           {"quote never closed", "a,\"b,c\r\nd", {{"a", "b,c\r\nd"}}},
           {"text after a closing quote", "\"ab\"c,d", {{"abc", "d"}}},
           {"quote inside a bare field", "a\"b,c", {{"a\"b", "c"}}},
           {"hand-typed formula", "=1+2,'-3,''=4,'x", {{"=1+2", "-3", "'=4", "'x"}}},
           {"mark in the middle", std::string("a,") + bom + "b", {{"a", std::string(bom) + "b"}}},
           {"bytes that are not UTF-8",
            "\xff\xfe"
            "a\0b,c"s,
            {{"\xff\xfe"
              "a\0b"s,
              "c"}}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(csv_records(c.text), c.records);
  }
}

TEST(CsvTest, WhatIsReadIsWrittenAsItWas) {
  // Survives the round trip byte for byte because it is already in the writer's form: mark, CRLF,
  // quotes just where needed, no blank lines. The comma at the end stands for an empty field that
  // must not be lost.
  const std::string text = std::string(bom) +
                           "发现时间,邀请链接,备注\r\n"
                           "2026-12-18 09:30:00,\"'=x,\"\"y\"\"\",\"two\r\nlines\"\r\n"
                           "2026-12-18 09:30:01,'+z,\r\n";
  EXPECT_EQ(csv_text(csv_records(text)), text);
  EXPECT_THAT(csv_records(text)[1], ElementsAre("2026-12-18 09:30:00", "=x,\"y\"", "two\r\nlines"));
  EXPECT_THAT(csv_records("\r\n\r\n"), IsEmpty());
}

// A file of commas, or of quotes, costs no more memory than the bounds: a
// record past one is skipped whole, and the next is read as ever.
TEST(CsvTest, ARecordPastABoundIsSkippedWhole) {
  const std::size_t field = CsvReader::max_field_bytes;
  const std::string big(field, 'x');
  // Builds a field of that many quotes in its written form. The bound counts them after
  // undoubling, so 65536 quotes take 131074 bytes of text and are still kept.
  const auto doubled = [](std::size_t quotes) {
    std::string text = "\"";
    for (std::size_t i = 0; i < quotes; ++i) text += "\"\"";
    return text + "\"";
  };
  struct Case {
    const char* what;
    std::string record;
    bool kept;
  };
  // Empty fields count towards max_fields only once a field with text follows: 1023 commas and x
  // make 1024 fields, one more comma is too many, and 20 MB of bare commas pass as a blank line.
  for (const Case& c : std::vector<Case>{
           {"a field at the bound", big, true},
           {"a field past the bound", big + "x", false},
           {"a quoted field past the bound", "\"" + big + ",\"", false},
           {"doubled quotes at the bound", doubled(field), true},
           {"doubled quotes past the bound", doubled(field + 1), false},
           {"quotes in a bare field past the bound", "a" + std::string(field, '"'), false},
           {"fields at the bound", std::string(CsvReader::max_fields - 1, ',') + "x", true},
           {"fields past the bound", std::string(CsvReader::max_fields, ',') + "x", false},
           {"a file of commas", std::string(std::size_t{20} << 20, ','), true},
           {"records of empty fields at the end", "x" + std::string(std::size_t{1} << 20, ','),
            true},
           {"a record past its bound in all",
            std::string(16, ',') +
                [&] {
                  // Sixteen fields of 65536 bytes make exactly the 1048576 of max_record_bytes, so
                  // the seventeenth trips the total while no field passes its own bound.
                  std::string fields;
                  for (int i = 0; i < 17; ++i) fields += big + ",";
                  return fields;
                }(),
            false}}) {
    SCOPED_TRACE(c.what);
    std::vector<CsvRecord> records;
    CsvReader reader;
    const CsvReader::Each keep = [&](CsvRecord& record) { records.push_back(std::move(record)); };
    reader.feed("a,b\r\n" + c.record + "\r\nc,d\r\n", keep);
    reader.finish(keep);
    EXPECT_EQ(reader.skipped(), c.kept ? 0u : 1u);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front(), (CsvRecord{"a", "b"}));
    EXPECT_EQ(records.back(), (CsvRecord{"c", "d"}));
    // A file of commas alone is a blank line.
    const bool blank = c.record.find_first_not_of(',') == std::string::npos;
    EXPECT_EQ(records.size(), c.kept && !blank ? 3u : 2u);
    if (records.size() == 3) {
      // An x with a million commas after it is kept, but its empty fields are cut so that the
      // record has 1024 in all.
      EXPECT_LE(records[1].size(), CsvReader::max_fields);
    }
  }
}

}  // namespace
}  // namespace tieba
