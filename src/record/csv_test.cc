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
    EXPECT_EQ(csv_text({{c.field, "x"}}), bom + c.written + ",x\r\n");
    EXPECT_THAT(csv_records(csv_text({{c.field, "x"}})), ElementsAre(ElementsAre(c.field, "x")));
  }
}

TEST(CsvTest, RecordsAreEndedByCrlfAfterAMarkAndAHeader) {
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
  const std::string text = std::string(bom) +
                           "发现时间,邀请链接,备注\r\n"
                           "2026-12-18 09:30:00,\"'=x,\"\"y\"\"\",\"two\r\nlines\"\r\n"
                           "2026-12-18 09:30:01,'+z,\r\n";
  EXPECT_EQ(csv_text(csv_records(text)), text);
  EXPECT_THAT(csv_records(text)[1], ElementsAre("2026-12-18 09:30:00", "=x,\"y\"", "two\r\nlines"));
  EXPECT_THAT(csv_records("\r\n\r\n"), IsEmpty());
}

}  // namespace
}  // namespace tieba
