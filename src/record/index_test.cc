#include "record/index.h"

#include <fstream>
#include <set>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/files.h"
#include "platform/shown_path.h"
#include "record/archive.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::string_literals;
using testing::folder_entries;
using testing::read_file;

constexpr char bom[] = "\xEF\xBB\xBF";
// The header before the thread's title had a column, and before the card's
// texts and the forum had theirs.
constexpr char eight_columns[] =
    "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现\r\n";
constexpr char nine_columns[] =
    "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现,帖子标题\r\n";
// Holds a space but no comma, quote or leading formula sign, so it stands in a row exactly as
// spelled here.
constexpr char title[] = "互粉 交友群";
constexpr char invite_a[] = "https://weixin.qq.com/g/A";
constexpr char invite_b[] = "https://weixin.qq.com/g/B";

TEST(LatestExpiryTest, SevenDaysAfterThePostOrNoneForADayNotInTheCalendar) {
  struct Case {
    const char* post_date;
    const char* expiry;
  };
  for (const Case& c : std::vector<Case>{{"2026-12-1", "2026-12-08"},
                                         {"2026-1-01", "2026-01-08"},
                                         {"2026-12-18", "2026-12-25"},
                                         {"2026-12-25", "2027-01-01"},
                                         {"2027-2-23", "2027-03-02"},
                                         {"2028-2-23", "2028-03-01"},
                                         {"2028-2-29", "2028-03-07"},
                                         {"2026/12/17", "2026-12-24"},
                                         {"2026/12/18 9:30", "2026-12-25"},
                                         {"2026/2/30 9:30", ""},
                                         {"2026-13-40", ""},
                                         {"2026-12-40", ""},
                                         {"2026-12-32", ""},
                                         {"2026-0-5", ""},
                                         {"2026-12-0", ""},
                                         {"2026-2-30", ""},
                                         {"2027-2-29", ""},
                                         {"2026-4-31", ""},
                                         {"99999999999-1-1", ""},
                                         {"2026-12", ""},
                                         {"2026-12-1-", ""},
                                         {"2026--12-1", ""},
                                         {"2026-12-1x", ""},
                                         {"", ""}}) {
    SCOPED_TRACE(c.post_date);
    EXPECT_EQ(latest_expiry(c.post_date), c.expiry);
  }
}

// The file's format, byte for byte: the header, and a row with every column.
TEST(IndexRowTest, HoldsEveryColumnInTheHeadersOrderWithTheTextsInUtf8) {
  const IndexRow line{
      .found = "2026-12-08 07:05:09",
      .file = "abcdefghijklmnop_2026-12-1.jpg",
      .invitation = invite_a,
      .thread = "https://tieba.baidu.com/p/1\xff",
      .post_date = "2026-12-1",
      .picture = "http://tiebapic.baidu.com/forum/pic/item/\xe4\xb8%s\xe4\xb8\xad.jpg",
      .title = "互粉\xe4\xb8群",
      .group_name = "NLP技术\xff交流5群",
      .card_expiry = "2026-12-06",
      .forum = "互\xe4粉"};
  const IndexRow row = written_row(line, "2026-12-07", "2026-12-05");
  EXPECT_THAT(
      index_record(row, written_places()),
      ElementsAre("2026-12-08 07:05:09", "abcdefghijklmnop_2026-12-1.jpg", invite_a,
                  "https://tieba.baidu.com/p/1%FF", "2026-12-1", "2026-12-05",
                  "http://tiebapic.baidu.com/forum/pic/item/%E4%B8%s中.jpg", "2026-12-07",
                  "互粉\uFFFD\uFFFD群", "NLP技术\uFFFD交流5群", "2026-12-06", "互\uFFFD粉"));
  EXPECT_EQ(csv_line(index_header()),
            "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现,帖子标题,群名称,"
            "二维码有效期至,贴吧\r\n");
  EXPECT_EQ(csv_line(index_record(row, written_places())),
            "2026-12-08 07:05:09,abcdefghijklmnop_2026-12-1.jpg,https://weixin.qq.com/g/A,"
            "https://tieba.baidu.com/p/1%FF,2026-12-1,2026-12-05,"
            "http://tiebapic.baidu.com/forum/pic/item/%E4%B8%s中.jpg,2026-12-07,"
            "互粉\uFFFD\uFFFD群,NLP技术\uFFFD交流5群,2026-12-06,互\uFFFD粉\r\n");
}

// A spreadsheet shows the index's free texts as they stand: a bidi
// override would turn the title around it, as the page never does.
TEST(IndexRowTest, TheFreeTextsHoldTheirInvisibleCharactersAsThePageShowsThem) {
  const IndexRow row = written_row({.invitation = invite_a,
                                    .title = "群\u202Egpj.exe",
                                    .group_name = "a\u200Bb",
                                    .forum = "互\u2066粉"},
                                   "", "");
  EXPECT_EQ(row.title, "群\\u202Egpj.exe");
  EXPECT_EQ(row.group_name, "a\\u200Bb");
  EXPECT_EQ(row.forum, "互\\u2066粉");
  EXPECT_EQ(row.invitation, invite_a);
}

TEST(IndexRowTest, TheTableReadsBackWhatItWroteAtAnyPlaces) {
  IndexRow row;
  for (const IndexColumn& column : index_columns)
    row.*column.field = std::string(column.name) + "!";
  // The columns in reverse, with a column of the user's own between them.
  CsvRecord header{"备注"};
  for (auto it = index_columns.rbegin(); it != index_columns.rend(); ++it) {
    header.emplace_back(it->name);
  }
  const ColumnPlaces places = column_places(header);
  ASSERT_TRUE(has_required_columns(places));
  CsvRecord record = index_record(row, places);
  EXPECT_EQ(record.size(), index_columns.size() + 1);
  EXPECT_EQ(record[0], "");
  EXPECT_EQ(record[1], std::string(index_columns.back().name) + "!");
  const IndexRow back = index_row_of(record, places);
  for (const IndexColumn& column : index_columns) {
    EXPECT_EQ(back.*column.field, std::string(column.name) + "!") << column.name;
  }
  // A header without the columns that came later still has the required
  // ones; one without 此前发现 has not.
  header.erase(
      header.begin() + 1,
      header.begin() + 1 + static_cast<std::ptrdiff_t>(index_columns.size() - required_columns));
  const ColumnPlaces eight = column_places(header);
  EXPECT_TRUE(has_required_columns(eight));
  for (std::size_t i = required_columns; i < index_columns.size(); ++i) {
    EXPECT_FALSE(eight[i]) << index_columns[i].name;
  }
  header.erase(header.begin() + 1);
  EXPECT_FALSE(has_required_columns(column_places(header)));
}

class CodeIndexTest : public ::testing::Test {
 protected:
  // Built with the program's own archive_folder, so the cases put files where CodeIndex looks for
  // them.
  fs::path folder(const std::string& day) const { return archive_folder(work.path(), day); }
  fs::path today(const char* name = index_name) const { return folder("2026-12-18") / name; }

  void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Starts a new run on the same archive. The callback holds `this`, so a CodeIndex must not
  // outlive the fixture; warnings of all runs in a case go to the one list.
  CodeIndex run() {
    return CodeIndex(work.path(), "2026-12-18",
                     [this](const std::string& problem) { problems.push_back(problem); });
  }

  static IndexRow found(const std::string& invitation, int second = 0,
                        const std::string& post_date = "2026-12-17") {
    return {.found = "2026-12-18 10:00:0" + std::to_string(second),
            .file = "f.jpg",
            .invitation = invitation,
            .thread = "t",
            .post_date = post_date,
            .picture = "p",
            .title = title,
            .group_name = "交友群",
            .card_expiry = "2026-12-20",
            .forum = "互粉"};
  }

  // The line of `line` in a file of the first `columns` of the table, with
  // 此前发现 `earlier` and 最晚失效 `expiry`. (The bytes of a row are
  // IndexRowTest's.)
  static std::string line_of(IndexRow line, const std::string& earlier, const std::string& expiry,
                             std::size_t columns = index_columns.size()) {
    line.earlier = earlier;
    line.expiry = expiry;
    ColumnPlaces places;
    for (std::size_t i = 0; i < columns; ++i) places[i] = i;
    return csv_line(index_record(line, places));
  }
  // A row as written for found(invitation, second), in a file of them all
  // or of the eight columns.
  static std::string row(const std::string& invitation, int second, const std::string& earlier,
                         const std::string& expiry = "2026-12-24") {
    return line_of(found(invitation, second), earlier, expiry);
  }
  static std::string row8(const std::string& invitation, int second, const std::string& earlier) {
    return line_of(found(invitation, second), earlier, "2026-12-24", required_columns);
  }
  static std::string file_of(const std::string& rows) {
    return bom + csv_line(index_header()) + rows;
  }

  testing::TempDir work;
  std::vector<std::string> problems;
};

TEST_F(CodeIndexTest, RowsAreAddedToTheEndAndALaterRunAddsToTheSameFile) {
  CodeIndex first = run();
  first.add(found(invite_a, 1));
  EXPECT_EQ(read_file(today()), file_of(row(invite_a, 1, "")));
  first.add(found(invite_b, 2));
  // `later` begins while `first` is still in use, and the two add in turn. The row of `later`
  // names 2026-12-18 for a text that `first` wrote, so a run has to look at the rows already in
  // the file.
  CodeIndex later = run();
  later.add(found(invite_a, 3));
  first.add(found(invite_b, 4));
  EXPECT_EQ(read_file(today()),
            file_of(row(invite_a, 1, "") + row(invite_b, 2, "") + row(invite_a, 3, "2026-12-18") +
                    row(invite_b, 4, "2026-12-18")));
  // With index.csv as the only entry, neither run left another file behind in the day's folder.
  EXPECT_THAT(folder_entries(folder("2026-12-18")), ElementsAre(index_name));
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CodeIndexTest, AnEarlierDayNamesItsFirstRowWhileOtherFoldersArePassedOver) {
  put(folder("2026-12-10") / index_name, file_of(row(invite_b, 0, "")));
  put(folder("2026-12-16") / index_name,
      file_of(row(invite_a, 0, "") + row(invite_b, 1, "2026-12-10")));
  put(folder("2026-12-16") / "index-2.csv", file_of(row("second file", 0, "")));
  fs::create_directories(folder("2026-12-17"));  // an older version's: no index
  put(folder("2026-12-19") / index_name, file_of(row("later", 0, "")));
  put(folder("notes") / index_name, file_of(row("notes", 0, "")));
  put(folder("2026-12-18") / "x.jpg", "a picture");
  CodeIndex index = run();
  for (const char* invitation :
       {invite_a, invite_b, "later", "notes", "second file", "new", "new"}) {
    index.add(found(invitation));
  }
  // The rows of earlier days say they were posted on 12-17: no later than
  // the day of their folder, 12-10 and 12-16, counts.
  EXPECT_EQ(read_file(today()),
            file_of(row(invite_a, 0, "2026-12-16", "2026-12-23") +
                    row(invite_b, 0, "2026-12-10", "2026-12-17") + row("later", 0, "") +
                    row("notes", 0, "") + row("second file", 0, "2026-12-16", "2026-12-23") +
                    row("new", 0, "") + row("new", 0, "2026-12-18")));
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CodeIndexTest, TheLatestExpiryIsTheEarliestPostOfTheTextPlusSevenDays) {
  // Posted on 12-10, found on 12-11; posted again on 12-16, found today.
  put(folder("2026-12-11") / index_name,
      file_of("2026-12-11 10:00:00,f.jpg," + std::string(invite_a) +
              ",t,2026-12-10,2026-12-17,p,\r\n"));
  CodeIndex index = run();
  index.add(found(invite_a, 1, "2026-12-16"));
  index.add(found(invite_b, 2, "2026-12-16"));
  index.add(found(invite_b, 3, "2026-12-12"));  // an earlier post found later
  index.add(found(invite_b, 4, "2026-12-15"));
  EXPECT_EQ(read_file(today()),
            file_of(line_of(found(invite_a, 1, "2026-12-16"), "2026-12-11", "2026-12-17") +
                    line_of(found(invite_b, 2, "2026-12-16"), "", "2026-12-23") +
                    line_of(found(invite_b, 3, "2026-12-12"), "2026-12-18", "2026-12-19") +
                    line_of(found(invite_b, 4, "2026-12-15"), "2026-12-18", "2026-12-19")));
}

TEST_F(CodeIndexTest, ATextThatLooksGuardedIsFoundAgain) {
  CodeIndex index = run();
  for (const char* text : {"'=x", "'=x", "''+y", "''+y", "'z", "'z"}) index.add(found(text));
  EXPECT_EQ(read_file(today()),
            file_of(row("'=x", 0, "") + row("'=x", 0, "2026-12-18") + row("''+y", 0, "") +
                    row("''+y", 0, "2026-12-18") + row("'z", 0, "") + row("'z", 0, "2026-12-18")));
  for (const char* guarded : {",f.jpg,''=x,t,", ",f.jpg,'''+y,t,", ",f.jpg,'z,t,"}) {
    EXPECT_THAT(read_file(today()), HasSubstr(guarded));
  }
}

TEST_F(CodeIndexTest, AHandEditedIndexKeepsItsColumnsAndRowsAndGetsRowsInItsOrder) {
  // Saved from a spreadsheet: no mark, LF ends, columns moved, a column of
  // notes added, a blank line, a short row; the header padded with empty
  // cells far to the right, which new rows need not be.
  const std::string text = "邀请链接,备注,发现时间,文件,帖子,发帖日期,最晚失效,图片链接,此前发现" +
                           std::string(16384, ',') + "\n" + invite_a +
                           ",joined,2026-12-18 08:00:00,f.jpg,t,2026-12-17,2026-12-24,p,\n"
                           "\n"
                           "=cmd,,short row\n";
  put(today(), text);
  // The new row follows the header's order, leaves the notes cell empty, stops after the last
  // named column and ends in CR LF although the rest of the file has LF alone.
  run().add(found(invite_a, 4));
  EXPECT_EQ(
      read_file(today()),
      text + invite_a + ",,2026-12-18 10:00:04,f.jpg,t,2026-12-17,2026-12-24,p,2026-12-18\r\n");
  // With the title's column among them, a row fills it.
  const std::string titled =
      "帖子标题,邀请链接,备注,发现时间,文件,帖子,发帖日期,最晚失效,图片链接,此前发现\n";
  put(today(), titled);
  run().add(found(invite_b, 5));
  EXPECT_EQ(read_file(today()), titled + title + "," + invite_b +
                                    ",,2026-12-18 10:00:05,f.jpg,t,2026-12-17,2026-12-24,p,\r\n");
  EXPECT_THAT(problems, IsEmpty());
}

// A file of an earlier version gets its rows without the columns it lacks.
TEST_F(CodeIndexTest, AFileOfTheColumnsBeforeTheLaterOnesIsStillItsOwn) {
  struct Case {
    const char* header;
    std::size_t columns;
  };
  for (const Case& c : {Case{eight_columns, 8}, Case{nine_columns, 9}}) {
    SCOPED_TRACE(c.columns);
    fs::remove_all(folder("2026-12-18"));
    problems.clear();
    auto row_of = [&](const std::string& invitation, int second, const std::string& earlier) {
      return line_of(found(invitation, second), earlier, "2026-12-24", c.columns);
    };
    const std::string text = bom + std::string(c.header) + row_of(invite_a, 0, "");
    put(today(), text);
    run().add(found(invite_a, 1));
    run().add(found(invite_b, 2));
    EXPECT_EQ(read_file(today()),
              text + row_of(invite_a, 1, "2026-12-18") + row_of(invite_b, 2, ""));
    EXPECT_THAT(folder_entries(folder("2026-12-18")), ElementsAre(index_name));
    EXPECT_THAT(problems, IsEmpty());
  }
}

// The texts from outside: the thread's title, the card's group name and the
// forum as typed.
TEST_F(CodeIndexTest, ATextThatLooksLikeAFormulaOrHoldsQuotesIsEscapedAndReadBack) {
  for (std::string IndexRow::*field : {&IndexRow::title, &IndexRow::group_name, &IndexRow::forum}) {
    fs::remove_all(folder("2026-12-18"));
    CodeIndex index = run();
    for (const std::string text : {"=HYPERLINK(\"x\")", "群, \"一\"\r\n二", "-1"}) {
      IndexRow line{.invitation = invite_a};
      line.*field = text;
      index.add(line);
    }
    std::vector<std::string> texts;
    read_index_file(today(), [&](IndexRow& row) { texts.push_back(row.*field); });
    EXPECT_THAT(texts, ElementsAre("=HYPERLINK(\"x\")", "群, \"一\"\r\n二", "-1"));
    const std::string bytes = read_file(today());
    EXPECT_THAT(bytes, HasSubstr(",\"'=HYPERLINK(\"\"x\"\")\""));
    EXPECT_THAT(bytes, HasSubstr(",'-1"));
    EXPECT_THAT(bytes, HasSubstr(",\"群, \"\"一\"\"\r\n二\""));
  }
}

TEST_F(CodeIndexTest, AMarkTwiceAddsNoColumn) {
  // file_of begins with a mark already, so the file has two. If the second were kept, it would
  // count as part of the first column's name.
  const std::string text = bom + file_of(row(invite_a, 0, ""));
  put(today(), text);
  run().add(found(invite_a, 1));
  EXPECT_EQ(read_file(today()), text + row(invite_a, 1, "2026-12-18"));
  EXPECT_THAT(problems, IsEmpty());
}

// The header as a spreadsheet on a Chinese Windows saves it: GBK, no mark.
constexpr char gbk_header[] =
    "\xB7\xA2\xCF\xD6\xCA\xB1\xBC\xE4,\xCE\xC4\xBC\xFE,\xD1\xFB\xC7\xEB\xC1\xB4\xBD\xD3,"
    "\xCC\xFB\xD7\xD3,\xB7\xA2\xCC\xFB\xC8\xD5\xC6\xDA,\xD7\xEE\xCD\xED\xCA\xA7\xD0\xA7,"
    "\xCD\xBC\xC6\xAC\xC1\xB4\xBD\xD3,\xB4\xCB\xC7\xB0\xB7\xA2\xCF\xD6\r\n";

TEST_F(CodeIndexTest, AFileThatIsNotItsOwnStaysAsItIsAndTheRunsRowsGoToTheNextFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string why;
    bool read;  // its row is found again
  };
  const std::string a_row = row(invite_a, 0, "");
  for (const Case& c : std::vector<Case>{
           {"re-saved as GBK", gbk_header + row8(invite_a, 0, ""),
            "它是 GBK 编码，可能被 Excel 或 WPS 另存过", true},
           {"a stray opening quote", file_of("\"" + a_row + a_row), "引号没有闭合", false},
           {"the last row unended, with a line break in it",
            file_of(a_row + "2026-12-18 10:00:00,f.jpg,\"two\r\nlines"), "最后一行没有结束", true},
           {"one line, unended", "a,b", "最后一行没有结束", false},
           {"a column deleted",
            bom + std::string("发现时间,文件,邀请链接\r\n,,") + invite_a + "\r\n",
            "首行缺少索引的列名", true},
           {"bytes that are not UTF-8", file_of(a_row + "\xff,\r\n"), "不是 UTF-8", true},
           {"no index at all", "name,size\r\na,1\r\n", "不是二维码索引", false},
           {"UTF-16", "\xFF\xFE\x91\x53,\x00"s, "", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder("2026-12-18"));
    put(today(), c.bytes);
    problems.clear();
    CodeIndex index = run();
    index.add(found(invite_a, 1));
    index.add(found(invite_b, 2));
    EXPECT_EQ(read_file(today()), c.bytes);
    EXPECT_EQ(read_file(today("index-2.csv")),
              file_of(row(invite_a, 1, c.read ? "2026-12-18" : "") + row(invite_b, 2, "")));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("文件 " + shown_path(today()) + " 不能续写（"));
    EXPECT_THAT(problems[0], HasSubstr(c.why));
    EXPECT_THAT(problems[0],
                HasSubstr("本次运行的二维码索引写入 " + shown_path(today("index-2.csv"))));
    // A later run goes on with the same file, and says so again.
    problems.clear();
    run().add(found(invite_b, 3));
    EXPECT_THAT(read_file(today("index-2.csv")), HasSubstr(row(invite_b, 3, "2026-12-18")));
    EXPECT_EQ(problems.size(), 1u);
  }
}

// An earlier day that a spreadsheet saved back, in GBK with y/m/d dates: a
// code posted then and seen again today expires seven days after the first
// post, not today's.
TEST_F(CodeIndexTest, ADaySavedBackBySpreadsheetKeepsItsPostDates) {
  put(folder("2026-12-11") / index_name, gbk_header + std::string("2026/12/11 9:30,f.jpg,") +
                                             invite_a + ",t,2026/12/10 23:00,2026/12/17,p,\r\n");
  run().add(found(invite_a, 1, "2026-12-17"));
  EXPECT_EQ(read_file(today()), file_of(row(invite_a, 1, "2026-12-11", "2026-12-17")));
  EXPECT_THAT(problems, IsEmpty());
}

// What a run that was killed, or that ran out of disk, leaves at the end of
// its file: the start of a row. The next run sets it aside beside the file
// and goes on adding to the same file; the half row is no code it knows.
TEST_F(CodeIndexTest, HalfARowAtTheEndIsSetAsideOnceAndTheFileIsAddedTo) {
  const std::string whole = row(invite_a, 0, "");
  const std::string b_row = row(invite_b, 0, "");
  struct Case {
    const char* what;
    std::string tail;
    std::string before = file_of(row(invite_a, 0, ""));  // the whole rows before it
  };
  for (const Case& c : std::vector<Case>{
           {"cut in the text", b_row.substr(0, b_row.find("/g/B") + 4)},
           {"cut after a comma", b_row.substr(0, b_row.find(",t,") + 1)},
           {"cut before the last field", b_row.substr(0, b_row.rfind(','))},
           {"cut in a quoted field", "2026-12-18 10:00:00,f.jpg,\"https://weixin.qq.com/g/B,x"},
           {"cut in a character", "2026-12-18 10:00:00,\xE4\xB8"},
           {"cut in a doubled quote", "2026-12-18 10:00:00,f.jpg,\"a\""},
           {"cut in the header", file_of("").substr(0, 20), ""},
           {"cut before the header's line end", file_of("").substr(0, file_of("").size() - 1),
            ""}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder("2026-12-18"));
    put(today(), c.before + c.tail);
    problems.clear();
    CodeIndex index = run();
    index.add(found(invite_b, 1));
    index.add(found(invite_b, 2));
    const std::string kept = c.before.empty() ? "" : whole;
    EXPECT_EQ(read_file(today()),
              file_of(kept + row(invite_b, 1, "") + row(invite_b, 2, "2026-12-18")));
    const std::string aside = "index.csv.torn-" + std::to_string(c.before.size()) + "-" +
                              std::to_string(current_process_id()) + ".txt";
    EXPECT_THAT(folder_entries(folder("2026-12-18")), ElementsAre(index_name, aside));
    EXPECT_EQ(read_file(folder("2026-12-18") / aside), c.tail);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "文件 " + shown_path(today()) +
                               " 的最后一行没有写完（上次运行被中断，或磁盘已满），已把这 " +
                               std::to_string(c.tail.size()) + " 字节移到 " +
                               shown_path(folder("2026-12-18") / aside));
    problems.clear();
    run().add(found(invite_a, 3));
    EXPECT_THAT(read_file(today()),
                HasSubstr(row(invite_b, 2, "2026-12-18") +
                          row(invite_a, 3, c.before.empty() ? "" : "2026-12-18")));
    EXPECT_THAT(problems, IsEmpty());
  }
}

// A last row that lacks only its line end, as a hand edit leaves it, is a
// row: the run ends it and adds to the file, and its code is known.
TEST_F(CodeIndexTest, AWholeLastRowWithoutItsLineEndIsARowAndTheFileIsAddedTo) {
  const std::string b_row = row(invite_b, 0, "");
  const std::string before = file_of(row(invite_a, 0, "")) + b_row.substr(0, b_row.size() - 2);
  put(today(), before);
  run().add(found(invite_b, 1));
  EXPECT_EQ(read_file(today()), before + "\r\n" + row(invite_b, 1, "2026-12-18"));
  EXPECT_THAT(folder_entries(folder("2026-12-18")), ElementsAre(index_name));
  EXPECT_THAT(problems, IsEmpty());
}

// The files of the day that the folder lists, as far as runs add files, are
// followed; a stray index-999999.csv is not the day's.
TEST_F(CodeIndexTest, OnlyTheListedFilesUpToTheLastOneRunsAddToAreFollowed) {
  put(today("index-5.csv"), file_of(row(invite_a, 0, "")));
  put(today("index-999999.csv"), file_of(row(invite_b, 0, "")));
  CodeIndex index = run();
  index.add(found(invite_a, 1));
  put(today("index-6.csv"), file_of(row("six", 0, "")));  // another run's, meanwhile
  put(today("index-100.csv"), file_of(row("hundred", 0, "")));
  for (const char* text : {invite_b, "six", "hundred"}) index.add(found(text, 2));
  EXPECT_EQ(read_file(today()), file_of(row(invite_a, 1, "2026-12-18") + row(invite_b, 2, "") +
                                        row("six", 2, "2026-12-18") + row("hundred", 2, "")));
  EXPECT_EQ(read_file(today("index-999999.csv")), file_of(row(invite_b, 0, "")));
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CodeIndexTest, AFileReplacedWhileTheRunGoesOnIsReadAnew) {
  CodeIndex index = run();
  index.add(found(invite_a, 1));
  // A spreadsheet saves it back in GBK between two rows.
  put(today(), gbk_header + row(invite_b, 0, ""));
  index.add(found(invite_b, 2));
  EXPECT_EQ(read_file(today()), gbk_header + row(invite_b, 0, ""));
  // The date shows that the row in the replaced file was read, and the file's name that the new
  // encoding was noticed before anything was written.
  EXPECT_EQ(read_file(today("index-2.csv")), file_of(row(invite_b, 2, "2026-12-18")));
  EXPECT_EQ(problems.size(), 1u);
}

TEST_F(CodeIndexTest, AnIndexLargerThanSixtyFourMebibytesIsAddedTo) {
  std::string text = file_of(row(invite_a, 0, ""));
  text += ",,,,,,,," + std::string(std::size_t{65} << 20, 'x') + "\r\n";
  put(today(), text);
  CodeIndex index = run();
  index.add(found(invite_a, 1));
  index.add(found(invite_a, 2));
  EXPECT_EQ(fs::file_size(today()), text.size() + row(invite_a, 1, "2026-12-18").size() +
                                        row(invite_a, 2, "2026-12-18").size());
  // The record of one field of 65 MiB is passed over, said once.
  EXPECT_THAT(problems,
              ElementsAre("文件 " + shown_path(today()) +
                          " 中有过长的记录，已跳过（一条记录最多 1024 个字段、共 1 "
                          "MiB，一个字段最多 64 KiB），二维码索引可能不全；图片照常存档。"));
}

TEST_F(CodeIndexTest, FilesThatCannotBeReadOrWrittenAreToldOfOnceAndCostNothingElse) {
  fs::create_directories(folder("2026-12-16") / index_name);  // a folder in its place
  put(folder("2026-12-17") / index_name, file_of(row(invite_a, 0, "")));
  CodeIndex index = run();
  index.add(found(invite_a));
  EXPECT_EQ(read_file(today()), file_of(row(invite_a, 0, "2026-12-17")));

  fs::remove(today());
  fs::create_directories(today());  // the day's index a folder: the next file takes the rows
  index.add(found(invite_b));
  index.add(found(invite_b, 1));
  EXPECT_TRUE(fs::is_directory(today()));
  EXPECT_EQ(read_file(today("index-2.csv")),
            file_of(row(invite_b, 0, "") + row(invite_b, 1, "2026-12-18")));

  fs::remove_all(folder("2026-12-18"));
  put(folder("2026-12-18"), "a file in the folder's place");
  index.add(found(invite_b));
  index.add(found(invite_b));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "无法读取文件 " + shown_path(folder("2026-12-16") / index_name) +
                             "（它不是普通文件），二维码索引可能不全；图片照常存档。");
  EXPECT_THAT(problems[1], HasSubstr("index-2.csv"));
  EXPECT_THAT(problems[2], HasSubstr("无法创建文件夹 " + shown_path(folder("2026-12-18"))));
}

}  // namespace
}  // namespace tieba
