// What the record says when a picture's archive copy cannot be made.
#include "record/record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/shown_path.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::StartsWith;

// An index of an earlier day that cannot be read makes the index warn at
// its first row; the warning says the pictures are archived as always only
// while none was lost.
TEST(RecordTest, ALostCopyIsSaidAndTheIndexNoLongerSaysThePicturesAreArchived) {
  for (const bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "a copy lost" : "every copy made");
    testing::TempDir work;
    fs::create_directories(work.path() / "img_ewm" / "2026-12-10" / "index.csv");
    std::vector<std::string> told;
    Record record(work.path(), "2026-12-18",
                  [&](const std::string& sentence) { told.push_back(sentence); });
    if (lose) {
      fs::create_directories(record.folder() / "lost.jpg" / "inside");
      try {
        record.archive("lost.jpg", "bytes");
        ADD_FAILURE() << "a folder was replaced by a copy";
      } catch (const Failure& failure) {
        EXPECT_THAT(failure.what(),
                    StartsWith("无法存档图片 " + shown_path(record.folder() / "lost.jpg") +
                               "（那里是一个文件夹，不是文件，"));
        EXPECT_THAT(failure.what(), EndsWith("）"));
      }
    }
    record.archive("kept.jpg", "bytes");
    record.add_row({.file = "kept.jpg", .invitation = "https://weixin.qq.com/g/x"});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], StartsWith("无法读取文件 "));
    EXPECT_THAT(told[0], EndsWith(lose ? "），二维码索引可能不全。"
                                       : "），二维码索引可能不全；图片照常存档。"));
  }
}

}  // namespace
}  // namespace tieba
