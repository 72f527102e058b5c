/*
 * Each test writes the bytes of an index into a temporary folder, reads the file through the real
 * reader and compares the rows and file details it gets back. `put` writes the file, and `read`
 * gathers what the reader hands to its callback, together with the details it returns. The tests
 * go from one row's fields to saved variants, large files and refusals, and then to which files
 * and folders count as a day's. Expected texts are in UTF-8 whatever the encoding of the file.
 */
#include "record/index_reader.h"

#include <fstream>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/shown_path.h"
#include "record/index_format.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char bom[] = "\xEF\xBB\xBF";
// The third column holds the invitation and the fifth the post date, so a test row such as
// ",,A,,2026-12-1" fills just those two.
constexpr char header[] = "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现\r\n";
// The header and two texts as a spreadsheet on a Chinese Windows saves them.
constexpr char gbk_header[] =
    "\xB7\xA2\xCF\xD6\xCA\xB1\xBC\xE4,\xCE\xC4\xBC\xFE,\xD1\xFB\xC7\xEB\xC1\xB4\xBD\xD3,"
    "\xCC\xFB\xD7\xD3,\xB7\xA2\xCC\xFB\xC8\xD5\xC6\xDA,\xD7\xEE\xCD\xED\xCA\xA7\xD0\xA7,"
    "\xCD\xBC\xC6\xAC\xC1\xB4\xBD\xD3,\xB4\xCB\xC7\xB0\xB7\xA2\xCF\xD6\r\n";
constexpr char gbk_join[] = "\xC9\xA8\xC2\xEB\xBD\xF8\xC8\xBA ";  // "扫码进群 "
constexpr char gbk_note[] = "\xB1\xB8\xD7\xA2";                   // "备注"

// The parent folders come first because a stream does not create them. Binary mode keeps LF and
// CRLF as given on every platform, and the temporary stream closes at the end of its statement, so
// a read that follows finds all the bytes.
void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Read {
  IndexFileInfo info;
  std::vector<IndexRow> rows;
};

// The callback runs while `result` is alive and copies each row, so the rows stay usable after the
// reader returns.
Read read(const fs::path& path) {
  Read result;
  result.info = read_index_file(path, [&](IndexRow& row) { result.rows.push_back(row); });
  return result;
}

std::vector<std::string> texts(const std::vector<IndexRow>& rows) {
  std::vector<std::string> all;
  for (const IndexRow& row : rows) all.push_back(row.invitation);
  return all;
}

// The program's own rows, byte for byte: of this version, and of the one
// before the card's texts and the forum had columns.
TEST(IndexReaderTest, ReadsEveryColumnOfTheProgramsOwnRow) {
  // The row has no line end here, so that a case can append either the end or three more fields.
  // The title's outer quotes enclose its comma, doubled quotes stand for one, and the leading
  // apostrophe guards the minus sign: the field reads back as -互粉, "群".
  const std::string nine =
      "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现,帖子标题\r\n"
      "2026-12-18 09:30:12,k_2026-12-17.jpg,'=https://weixin.qq.com/g/A,"
      "https://tieba.baidu.com/p/1,2026-12-17,2026-12-24,http://tiebapic.baidu.com/s.jpg,"
      "2026-12-16,\"'-互粉, \"\"群\"\"\"";
  struct Case {
    std::string bytes;
    IndexRow card;  // the columns that came after the title
  };
  // The second case puts a longer header before the same row, cut out of `nine` just after its
  // first line end. In the first case the three later fields must come back empty.
  for (const Case& c : std::vector<Case>{
           {nine + "\r\n", {}},
           {"发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现,帖子标题,群名称,"
            "二维码有效期至,贴吧\r\n" +
                nine.substr(nine.find("\r\n") + 2) + ",\"'@NLP技术交流5群\",2026-12-20,互粉\r\n",
            {.group_name = "@NLP技术交流5群", .card_expiry = "2026-12-20", .forum = "互粉"}}}) {
    SCOPED_TRACE(c.bytes.substr(0, c.bytes.find("\r\n")));
    testing::TempDir dir;
    put(dir.path() / "index.csv", std::string(bom) + c.bytes);
    const Read got = read(dir.path() / "index.csv");
    EXPECT_EQ(got.info.status, IndexStatus::read);
    EXPECT_EQ(got.info.encoding, "UTF-8");
    EXPECT_THAT(got.info.problem, IsEmpty());
    EXPECT_EQ(got.info.rows, 1u);
    ASSERT_EQ(got.rows.size(), 1u);
    const IndexRow& row = got.rows[0];
    EXPECT_EQ(row.found, "2026-12-18 09:30:12");
    EXPECT_EQ(row.file, "k_2026-12-17.jpg");
    EXPECT_EQ(row.invitation, "=https://weixin.qq.com/g/A");
    EXPECT_EQ(row.thread, "https://tieba.baidu.com/p/1");
    EXPECT_EQ(row.post_date, "2026-12-17");
    EXPECT_EQ(row.expiry, "2026-12-24");
    EXPECT_EQ(row.picture, "http://tiebapic.baidu.com/s.jpg");
    EXPECT_EQ(row.earlier, "2026-12-16");
    EXPECT_EQ(row.title, "-互粉, \"群\"");
    EXPECT_EQ(row.group_name, c.card.group_name);
    EXPECT_EQ(row.card_expiry, c.card.card_expiry);
    EXPECT_EQ(row.forum, c.card.forum);
  }
}

TEST(IndexReaderTest, TakesTheFilesPeopleAndSpreadsheetsSaved) {
  // `texts` and `post_dates` run in parallel, one entry a row. A post date is "" where its field
  // is empty or the row stops before it.
  struct Case {
    const char* what;
    std::string bytes;
    std::string encoding;
    std::vector<std::string> texts;
    std::vector<std::string> post_dates;
  };
  // Columns are found by name, so moved or added ones do no harm. One guarding apostrophe is
  // dropped only where a formula sign follows the apostrophes: '+y gives +y and '''=x gives ''=x,
  // but 'z stays. The literals are split before "A" because a hex escape would take that letter as
  // another digit.
  for (const Case& c : std::vector<Case>{
           {"columns moved, one added, no mark, LF ends",
            "备注,邀请链接,发帖日期\nmine,A,2026-12-1\n,B\n",
            "UTF-8",
            {"A", "B"},
            {"2026-12-1", ""}},
           {"the mark twice", std::string(bom) + bom + header + ",,A\r\n", "UTF-8", {"A"}, {""}},
           {"GBK without a mark",
            std::string(gbk_header) + ",," + gbk_join + "A,,2026-12-10\r\n",
            "GBK",
            {"扫码进群 A"},
            {"2026-12-10"}},
           {"GBK with a column of the user's",
            std::string(gbk_note) + "," + gbk_header + gbk_join + ",,,B",
            "GBK",
            {"B"},
            {""}},
           {"a GBK byte that does not convert",
            std::string(gbk_header) + ",,\xFF"
                                      "A\r\n",
            "GBK",
            {"\xEF\xBF\xBD"
             "A"},
            {""}},
           {"header only", std::string(bom) + header, "UTF-8", {}, {}},
           // A row that the program's own file does not end was cut off as
           // it was written; in a file of other columns it is a last row.
           {"the program's own, half a row at the end",
            std::string(bom) + header + ",,A,,2026-12-1\r\n,,https://weixin.qq.com/g",
            "UTF-8",
            {"A"},
            {"2026-12-1"}},
           {"the program's own, a whole last row without its line end",
            std::string(bom) + header + ",,A,,2026-12-1\r\n,,\"B,x\",,2026-12-2,,,",
            "UTF-8",
            {"A", "B,x"},
            {"2026-12-1", "2026-12-2"}},
           {"some columns, the last row unended",
            "邀请链接,发帖日期\nA,2026-12-1\nB",
            "UTF-8",
            {"A", "B"},
            {"2026-12-1", ""}},
           {"empty", "", "UTF-8", {}, {}},
           {"guards read back as written",
            std::string(bom) + header + ",,'''=x\r\n,,'+y\r\n,,'z\r\n",
            "UTF-8",
            {"''=x", "+y", "'z"},
            {"", "", ""}}}) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    put(dir.path() / "index.csv", c.bytes);
    const Read got = read(dir.path() / "index.csv");
    EXPECT_EQ(got.info.status, IndexStatus::read) << got.info.problem;
    EXPECT_EQ(got.info.encoding, c.encoding);
    EXPECT_EQ(texts(got.rows), c.texts);
    std::vector<std::string> post_dates;
    for (const IndexRow& row : got.rows) post_dates.push_back(row.post_date);
    EXPECT_EQ(post_dates, c.post_dates);
  }
}

TEST(IndexReaderTest, ReadsFilesLargerThanOnePieceWithoutLosingACharacter) {
  // Rows of two-byte GBK characters and of three-byte UTF-8 ones, so that
  // characters and quoted fields straddle the pieces the reader takes.
  struct Case {
    std::string start;
    std::string text_bytes;
    std::string text;
  };
  // `text_bytes` is in the file's own encoding and `text` is what must come back, so both files
  // expect the same rows.
  for (const Case& c : std::vector<Case>{{gbk_header, gbk_join, "扫码进群 "},
                                         {std::string(bom) + header, "扫码进群 ", "扫码进群 "}}) {
    testing::TempDir dir;
    std::string bytes = c.start;
    std::vector<std::string> expected;
    // The number makes each row unlike the others, so a lost, repeated or misplaced row shows. The
    // comma before it lies inside the quotes and must not split the field.
    for (int i = 0; i < 20000; ++i) {
      const std::string n = std::to_string(i);
      bytes += ",,\"" + c.text_bytes + "," + n + "\",\r\n";
      expected.push_back(c.text + "," + n);
    }
    // The bound is 262144 bytes. The GBK file, the smaller of the two, has 428890 bytes of rows.
    ASSERT_GT(bytes.size(), std::size_t{4} << 16);
    put(dir.path() / "index.csv", bytes);
    const Read got = read(dir.path() / "index.csv");
    EXPECT_EQ(got.info.status, IndexStatus::read);
    EXPECT_EQ(texts(got.rows), expected);
  }
}

TEST(IndexReaderTest, TellsWhatItCouldNotRead) {
  testing::TempDir dir;
  put(dir.path() / "notes" / "index.csv", "name,phone\r\nme,123\r\n");
  // A folder that bears the index's name exists but cannot be read as a file, which must give
  // another problem than a missing path.
  fs::create_directories(dir.path() / "folder" / "index.csv");
  struct Case {
    fs::path path;
    IndexStatus status;
    std::string problem;
  };
  for (const Case& c : std::vector<Case>{
           {dir.path() / "notes" / "index.csv", IndexStatus::not_an_index, "不是二维码索引"},
           {dir.path() / "folder" / "index.csv", IndexStatus::unreadable, "它不是普通文件"},
           {dir.path() / "none" / "index.csv", IndexStatus::unreadable, "无法读取文件"}}) {
    SCOPED_TRACE(c.path);
    const Read got = read(c.path);
    EXPECT_EQ(got.info.status, c.status);
    EXPECT_THAT(got.info.problem, HasSubstr(c.problem));
    EXPECT_THAT(got.info.problem, HasSubstr(shown_path(c.path)));
    EXPECT_THAT(got.rows, IsEmpty());
  }
}

TEST(IndexReaderTest, ADaysFilesAreItsIndexAndTheNumberedOnesInOrder) {
  testing::TempDir dir;
  const fs::path day = dir.path() / "img_ewm" / "2026-12-18";
  // As text, index-10.csv would sort before index-2.csv, so the expected order shows that numbers
  // are compared. Numbering begins at 2 without leading zeros, which leaves out index-1.csv and
  // index-02.csv.
  for (const char* name :
       {"index-10.csv", "index-2.csv", "index.csv", "index-02.csv", "index-1.csv", "index (1).csv",
        "index-2.csv.part", "x.jpg", "index-99.csv", "index-100.csv", "index-999999.csv"}) {
    put(day / name, std::string(bom) + header + ",,A\r\n");
  }
  std::vector<std::string> names;
  for (const fs::path& path : day_index_files(day)) names.push_back(path.filename().string());
  // No more files than runs may add to: one past them is a stray.
  EXPECT_THAT(names, ElementsAre("index.csv", "index-2.csv", "index-10.csv", "index-99.csv"));

  const std::vector<fs::path> files = day_index_files(day);
  // This must stop the test on a wrong count, since `files[2]` is used below.
  ASSERT_EQ(files.size(), 4u);
  std::vector<IndexRow> rows;
  // The callback gets a row it may change, so it can move the texts out instead of copying them.
  const IndexFileInfo info =
      read_index_file(files[2], [&rows](IndexRow& row) { rows.push_back(std::move(row)); });
  EXPECT_EQ(info.path, day / "index-10.csv");
  EXPECT_EQ(texts(rows), std::vector<std::string>{"A"});
  // A missing folder gives an empty list, not an error.
  EXPECT_THAT(day_index_files(dir.path() / "none"), IsEmpty());
}

TEST(IndexReaderTest, RunDaysAreTheDateFoldersOldestFirst) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "img_ewm";
  // The newest comes first here, so the expected order cannot come from creation order. "2026-1-5"
  // is left out because its month and day lack their leading zeros.
  for (const char* name : {"2026-12-18", "2025-01-02", "2026-1-5", "notes"}) {
    fs::create_directories(root / name);
  }
  // The name is a proper date, so only its being a file keeps it out of the list.
  put(root / "2026-12-01", "a file, not a folder");
  EXPECT_THAT(run_days(root), ElementsAre("2025-01-02", "2026-12-18"));
  EXPECT_THAT(run_days(dir.path() / "none"), IsEmpty());
}

}  // namespace
}  // namespace tieba
