#include "control/notice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control/settings.h"

namespace tieba {
namespace {

// The notice file the maker's server serves must never send users of this
// version away to an update.
TEST(NoticeTest, ShippedNoticeMakesNoUpdateDueForThisVersion) {
  std::ifstream file(TIEBA_SOURCE_DIR "/site/yy/larkspur.txt", std::ios::binary);
  ASSERT_TRUE(file);
  std::stringstream body;
  body << file.rdbuf();
  Notice notice = read_notice(HttpReply{200, body.str(), ""}, Version::parse(version).value());
  EXPECT_NE(notice.kind, Notice::Kind::update);
  EXPECT_EQ(Version::parse(body.str().substr(0, body.str().find('\n'))), Version::parse(version));
}

}  // namespace
}  // namespace tieba
