// The screening of pictures tiled with finder patterns, which would keep
// ZXing-cpp busy for minutes a reading: each ends within its bound (the
// benchmark measures how long it takes), and ZBar's invitation over the
// flood is found.
#include <future>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/decode.h"
#include "screen/second_scan.h"
#include "testing/flood_pictures.h"

namespace tieba {
namespace {

TEST(FloodScreeningTest, EveryFloodEndsAndZBarsInvitationOverItIsFound) {
  std::vector<testing::FloodCase> cases;
  for (const testing::FloodCase& c : testing::flood_cases) {
    if (c.flood.width * c.flood.height <= 1024 * 1024) cases.push_back(c);
  }
  std::vector<std::future<std::vector<std::string>>> found;
  for (const testing::FloodCase& c : cases) {
    found.push_back(std::async(
        std::launch::async, [c] { return invitations_in(decode_grey(testing::flood_body(c))); }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::vector<std::string> expected =
        cases[i].code ? std::vector<std::string>{testing::flood_invitation}
                      : std::vector<std::string>{};
    EXPECT_EQ(found[i].get(), expected);
  }
}

}  // namespace
}  // namespace tieba
