#include "platform/shown_path.h"

#include <gtest/gtest.h>

namespace tieba {
namespace {

namespace fs = std::filesystem;

struct Shown {
  fs::path path;
  const char* posix;
  const char* windows;
};

TEST(ShownPathTest, WritesTheSystemsOwnSeparatorInUtf8) {
  const Shown cases[] = {
      {fs::path("img_ewm") / "2027-01-03" / "", "img_ewm/2027-01-03/", "img_ewm\\2027-01-03\\"},
      {"./img_ewm/2027-01-03/index.csv", "./img_ewm/2027-01-03/index.csv",
       ".\\img_ewm\\2027-01-03\\index.csv"},
      {fs::path(u8"贴吧/图片 1.jpg"), "贴吧/图片 1.jpg", "贴吧\\图片 1.jpg"},
      // On POSIX a backslash is part of a name.
      {"a\\b", "a\\b", "a\\b"},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.posix);
    EXPECT_EQ(shown_path(c.path), fs::path::preferred_separator == '\\' ? c.windows : c.posix);
  }
}

}  // namespace
}  // namespace tieba
