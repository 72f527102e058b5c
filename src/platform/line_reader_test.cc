/*
 * Feeds a LineReader with scripted fills and checks which lines come out, how often it asks for
 * input and what survives a fill that throws. Most tests take their fill from pieces(); the two
 * interrupt tests write their own, which throws once between two pieces and then goes on.
 */
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/errors.h"

namespace tieba {
namespace {

// Hands out the pieces one per fill, then end of input.
LineReader::Fill pieces(std::deque<std::string> parts, int* fills = nullptr) {
  // The lambda is mutable because it takes pieces off its own copy of the list. `fills` also
  // counts the calls that report the end.
  return [parts = std::move(parts), fills](std::string& buffer) mutable {
    if (fills) ++*fills;
    if (parts.empty()) return false;
    buffer += parts.front();
    parts.pop_front();
    return true;
  };
}

struct Case {
  std::deque<std::string> input;
  std::vector<std::string> lines;
};

TEST(LineReader, SplitsPiecesIntoLinesAndThenStaysAtTheEnd) {
  // Only one '\r' directly before the '\n' is dropped, so "a\rb\r\r\n" gives "a\rb\r" and a lone
  // "\r" stays a line.
  const Case cases[] = {
      {{"a\n"}, {"a"}},
      {{"a\r\n"}, {"a"}},
      {{"a"}, {"a"}},
      {{"a\nb"}, {"a", "b"}},
      {{"\r"}, {"\r"}},
      {{"a\rb\r\r\n"}, {"a\rb\r"}},
      {{"\n\r\n\n"}, {"", "", ""}},
      {{"互", "粉\r", "\n2", "", "\n"}, {"互粉", "2"}},
      {{"一\n二\r\n三"}, {"一", "二", "三"}},
      {{}, {}},
      {{""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    LineReader reader(pieces(c.input));
    for (const std::string& line : c.lines) EXPECT_EQ(reader.read_line(), line);
    EXPECT_EQ(reader.read_line(), std::nullopt);
    EXPECT_EQ(reader.read_line(), std::nullopt);
  }
}

TEST(LineReader, FillsOnlyWhenNoWholeLineIsBuffered) {
  int fills = 0;
  LineReader reader(pieces({"a\nb\nc"}, &fills));
  EXPECT_EQ(reader.read_line(), "a");
  EXPECT_EQ(reader.read_line(), "b");
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(reader.read_line(), "c");
  // "c" has no line end, so the reader asks again; the second fill is the one that returns false.
  EXPECT_EQ(fills, 2);
}

TEST(LineReader, ManyLinesInOneReadAndALineAcrossTheNext) {
  std::string piece;
  for (int i = 0; i < 100000; ++i) piece += std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  int fills = 0;
  LineReader reader(pieces({piece + "一", "二\r", "\n\n"}, &fills));
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(reader.read_line(), std::to_string(i));
  }
  EXPECT_EQ(fills, 1);
  // "一" waits in the buffer, the second fill adds "二\r" and the third "\n\n": one line across
  // three pieces, then an empty one.
  EXPECT_EQ(reader.read_line(), "一二");
  EXPECT_EQ(reader.read_line(), "");
  EXPECT_EQ(fills, 3);
  EXPECT_EQ(reader.read_line(), std::nullopt);
}

TEST(LineReader, AnInterruptPassesThroughAndKeepsWhatWasRead) {
  bool interrupt = true;
  std::deque<std::string> parts{"互", "粉\n"};
  LineReader reader([&](std::string& buffer) {
    // The flag is cleared only once the first piece is gone, so the throw comes exactly once.
    if (parts.size() == 1 && std::exchange(interrupt, false)) throw Interrupted();
    if (parts.empty()) return false;
    buffer += parts.front();
    parts.pop_front();
    return true;
  });
  EXPECT_THROW(reader.read_line(), Interrupted);
  EXPECT_EQ(reader.read_line(), "互粉");
  EXPECT_EQ(reader.read_line(), std::nullopt);
}

TEST(LineReader, AnInterruptAfterALineOfTheSameReadKeepsTheRest) {
  bool interrupt = true;
  std::deque<std::string> parts{"a\r\nb\n互", "粉\n"};
  LineReader reader([&](std::string& buffer) {
    if (parts.size() == 1 && std::exchange(interrupt, false)) throw Interrupted();
    if (parts.empty()) return false;
    buffer += parts.front();
    parts.pop_front();
    return true;
  });
  EXPECT_EQ(reader.read_line(), "a");
  EXPECT_EQ(reader.read_line(), "b");
  // "互" is still buffered when the fill throws, and the next call continues from it.
  EXPECT_THROW(reader.read_line(), Interrupted);
  EXPECT_EQ(reader.read_line(), "互粉");
  EXPECT_EQ(reader.read_line(), std::nullopt);
}

}  // namespace
}  // namespace tieba
