#include "record/index.h"

#include <fstream>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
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
constexpr char header[] = "发现时间,文件,邀请链接,帖子,发帖日期,最晚失效,图片链接,此前发现\r\n";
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

TEST(IndexRowTest, HoldsEveryColumnInTheHeadersOrder) {
  const Detection detection{.found = {{2026, 12, 8}, 7, 5, 9},
                            .file = "abcdefghijklmnop_2026-12-1.jpg",
                            .invitation = invite_a,
                            .thread = "https://tieba.baidu.com/p/1",
                            .post_date = "2026-12-1",
                            .picture = "http://tiebapic.baidu.com/forum/pic/item/s.jpg"};
  EXPECT_THAT(index_row(detection, "2026-12-07"),
              ElementsAre("2026-12-08 07:05:09", "abcdefghijklmnop_2026-12-1.jpg", invite_a,
                          "https://tieba.baidu.com/p/1", "2026-12-1", "2026-12-08",
                          "http://tiebapic.baidu.com/forum/pic/item/s.jpg", "2026-12-07"));
}

class CodeIndexTest : public ::testing::Test {
 protected:
  fs::path folder(const std::string& day) const { return archive_folder(work.path(), day); }
  fs::path today() const { return folder("2026-12-18") / index_name; }

  void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  CodeIndex walk() {
    return CodeIndex(work.path(), "2026-12-18",
                     [this](const std::string& problem) { problems.push_back(problem); });
  }

  static Detection found(const std::string& invitation, int second = 0) {
    return {.found = {{2026, 12, 18}, 10, 0, second},
            .file = "f.jpg",
            .invitation = invitation,
            .thread = "t",
            .post_date = "2026-12-17",
            .picture = "p"};
  }

  // A row as written for found(invitation, second).
  static std::string row(const std::string& invitation, int second, const std::string& earlier) {
    return "2026-12-18 10:00:0" + std::to_string(second) + ",f.jpg," + invitation +
           ",t,2026-12-17,2026-12-24,p," + earlier + "\r\n";
  }

  testing::TempDir work;
  std::vector<std::string> problems;
};

TEST_F(CodeIndexTest, EachDetectionRewritesTheIndexAndALaterRunAddsToIt) {
  CodeIndex first = walk();
  first.add(found(invite_a, 1));
  EXPECT_EQ(read_file(today()), bom + std::string(header) + row(invite_a, 1, ""));
  first.add(found(invite_b, 2));
  CodeIndex later = walk();
  later.add(found(invite_a, 3));
  EXPECT_EQ(read_file(today()), bom + std::string(header) + row(invite_a, 1, "") +
                                    row(invite_b, 2, "") + row(invite_a, 3, "2026-12-18"));
  EXPECT_THAT(folder_entries(folder("2026-12-18")), ElementsAre(index_name));
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CodeIndexTest, AnEarlierDayNamesItsFirstRowWhileOtherFoldersArePassedOver) {
  put(folder("2026-12-10") / index_name, bom + std::string(header) + row(invite_b, 0, ""));
  put(folder("2026-12-16") / index_name,
      bom + std::string(header) + row(invite_a, 0, "") + row(invite_b, 1, "2026-12-10"));
  fs::create_directories(folder("2026-12-17"));  // an older version's: no index
  put(folder("2026-12-19") / index_name, bom + std::string(header) + row("later", 0, ""));
  put(folder("notes") / index_name, bom + std::string(header) + row("notes", 0, ""));
  put(folder("2026-12-18") / "x.jpg", "a picture");
  CodeIndex index = walk();
  for (const char* invitation : {invite_a, invite_b, "later", "notes", "new", "new"}) {
    index.add(found(invitation));
  }
  EXPECT_EQ(read_file(today()), bom + std::string(header) + row(invite_a, 0, "2026-12-16") +
                                    row(invite_b, 0, "2026-12-10") + row("later", 0, "") +
                                    row("notes", 0, "") + row("new", 0, "") +
                                    row("new", 0, "2026-12-18"));
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CodeIndexTest, MovedAndAddedColumnsAndRowsOfAHandEditedIndexStay) {
  // Saved from a spreadsheet: no mark, LF ends, columns moved, a column of
  // notes added, 此前发现 deleted, a blank line.
  put(today(), "邀请链接,备注,发现时间,文件,帖子,发帖日期,最晚失效,图片链接\n" +
                   std::string(invite_a) +
                   ",joined,2026-12-18 08:00:00,f.jpg,t,2026-12-17,2026-12-24,p\n"
                   "\n"
                   "=cmd,,short row\n");
  walk().add(found(invite_a, 4));
  EXPECT_EQ(
      read_file(today()),
      bom +
          std::string("邀请链接,备注,发现时间,文件,帖子,发帖日期,最晚失效,图片链接,此前发现\r\n") +
          invite_a +
          ",joined,2026-12-18 08:00:00,f.jpg,t,2026-12-17,2026-12-24,p,\r\n"
          "'=cmd,,short row,,,,,,\r\n" +
          invite_a + ",,2026-12-18 10:00:04,f.jpg,t,2026-12-17,2026-12-24,p,2026-12-18\r\n");
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CodeIndexTest, AnIndexThatCannotBeReadIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{{"no header", row(invite_a, 0, "")},
                                         {"another table", "name,size\r\na,1\r\n"},
                                         {"UTF-16", "\xFF\xFE\x91\x53,\x00"s}}) {
    SCOPED_TRACE(c.what);
    put(today(), c.bytes);
    problems.clear();
    walk().add(found(invite_b));
    EXPECT_EQ(read_file(today()), c.bytes);
    EXPECT_THAT(folder_entries(folder("2026-12-18")), ElementsAre(index_name));
    EXPECT_THAT(problems, ElementsAre("文件 " + today().generic_string() +
                                      " 不是二维码索引（首行没有索引的列名）"));
  }
}

TEST_F(CodeIndexTest, FilesThatCannotBeReadOrWrittenAreToldOfAndCostNothingElse) {
  fs::create_directories(folder("2026-12-16") / index_name);  // a folder in its place
  put(folder("2026-12-17") / index_name, bom + std::string(header) + row(invite_a, 0, ""));
  CodeIndex index = walk();
  index.add(found(invite_a));
  EXPECT_EQ(read_file(today()), bom + std::string(header) + row(invite_a, 0, "2026-12-17"));

  fs::create_directories(folder("2026-12-18") / ".index.csv.part");  // the file cannot be made
  index.add(found(invite_b));
  EXPECT_EQ(read_file(today()), bom + std::string(header) + row(invite_a, 0, "2026-12-17"));
  fs::remove(folder("2026-12-18") / ".index.csv.part");

  fs::remove(today());
  fs::create_directories(today());
  index.add(found(invite_b));
  EXPECT_TRUE(fs::is_directory(today()));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "无法读取文件 " + (folder("2026-12-16") / index_name).generic_string() +
                             "（它不是普通文件）");
  EXPECT_THAT(problems[1], HasSubstr(folder("2026-12-18").generic_string()));
  EXPECT_EQ(problems[2], "无法读取文件 " + today().generic_string() + "（它不是普通文件）");
}

}  // namespace
}  // namespace tieba
