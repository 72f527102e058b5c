/*
 * Runs the system console with anonymous pipes as its standard input and output, so that the byte
 * path for redirected handles is tested without a real console. The pipe ends must be installed
 * before the console is made, because it takes its handles when it is constructed. A test then
 * feeds input or collects output, and closing a pipe's write end is what lets its reader see the
 * end.
 */
#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/console.h"

namespace tieba {
namespace {

// Standard input and output replaced by pipes for the life of the fixture.
class PipedConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreatePipe(&in_read_, &in_write_, nullptr, 0));
    // One thread writes the output first and reads it back later, so the pipe must hold all of it
    // or the write would block.
    ASSERT_TRUE(CreatePipe(&out_read_, &out_write_, nullptr, 1 << 16));
    saved_in_ = GetStdHandle(STD_INPUT_HANDLE);
    saved_out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, in_read_);
    SetStdHandle(STD_OUTPUT_HANDLE, out_write_);
    console_ = make_system_console();
  }
  void TearDown() override {
    SetStdHandle(STD_INPUT_HANDLE, saved_in_);
    SetStdHandle(STD_OUTPUT_HANDLE, saved_out_);
    for (HANDLE h : {in_read_, in_write_, out_read_, out_write_}) {
      if (h != nullptr) CloseHandle(h);
    }
  }

  void feed_and_close(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(in_write_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(in_write_);
    // Null tells TearDown that this end is already closed.
    in_write_ = nullptr;
  }

  std::string written_bytes() {
    // While a write end stays open, the loop below would block on an empty pipe instead of ending,
    // so nothing can be written after this.
    CloseHandle(out_write_);
    out_write_ = nullptr;
    std::string bytes;
    char chunk[256];
    DWORD n = 0;
    while (ReadFile(out_read_, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    return bytes;
  }

  HANDLE in_read_ = nullptr, in_write_ = nullptr, out_read_ = nullptr, out_write_ = nullptr;
  HANDLE saved_in_ = nullptr, saved_out_ = nullptr;
  std::unique_ptr<Console> console_;
};

TEST_F(PipedConsole, ReadsUtf8LinesAndDropsTheCarriageReturn) {
  feed_and_close("贴吧\r\n\r\n2\n没有行尾");
  EXPECT_EQ(console_->read_line(), "贴吧");
  EXPECT_EQ(console_->read_line(), "");
  EXPECT_EQ(console_->read_line(), "2");
  EXPECT_EQ(console_->read_line(), "没有行尾");
  EXPECT_EQ(console_->read_line(), std::nullopt);
}

TEST_F(PipedConsole, WritesTheBytesUnchanged) {
  console_->line("输入贴吧名：");
  console_->write("a\r\nb");
  EXPECT_EQ(written_bytes(), "输入贴吧名：\na\r\nb");
}

}  // namespace
}  // namespace tieba
