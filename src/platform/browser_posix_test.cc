/*
 * Checks the address test directly, and the system browser through a shell script that takes the
 * opener's place. The fixture puts a temporary directory first on PATH, the script writes its
 * arguments to a file there, and the test polls for that file. PATH belongs to the whole process,
 * so it is put back after each fixture test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/browser.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

TEST(BrowserTest, WebAddressIsHttpOrHttpsInAnyCase) {
  for (const char* url : {"http://a", "https://a", "HTTP://A", "HtTpS://x/y?z", "http://"}) {
    EXPECT_TRUE(is_web_address(url)) << url;
  }
  for (const char* url : {"", "http:/a", "https:a", "ftp://a", "file:///etc/passwd", " https://a",
                          "javascript:alert(1)", "httpx://a", "-https://a", "www.example.com"}) {
    EXPECT_FALSE(is_web_address(url)) << url;
  }
}

// Puts a stand-in opener first on PATH that writes its arguments, one a line,
// to a file, so the test sees exactly what the real opener would be given.
class SystemBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the setenv below may invalidate what getenv returned.
    saved_path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir_.path().string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  void install_opener() {
    auto opener = dir_.path() / opener_name();
    // Written under another name and then moved, so that once the args file exists it is complete.
    // The argument count comes first: an address split at a space would not give 1.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << args_file()
                          << ".part\" && mv \"" << args_file() << ".part\" \"" << args_file()
                          << "\"\n";
    chmod(opener.c_str(), 0755);
  }

  // The opener runs on its own; wait for its file.
  std::string wait_for_arguments() {
    // At most 1000 waits of 10 ms, about ten seconds; after that the text comes back empty and the
    // comparison fails.
    for (int i = 0; i < 1000 && !std::filesystem::exists(args_file()); ++i) usleep(10000);
    std::stringstream text;
    text << std::ifstream(args_file()).rdbuf();
    return text.str();
  }

  // Must match the name the system browser spawns, or PATH would lead past the script.
  static const char* opener_name() {
#ifdef __APPLE__
    return "open";
#else
    return "xdg-open";
#endif
  }
  std::string args_file() const { return (dir_.path() / "args").string(); }

  testing::TempDir dir_;
  std::string saved_path_;
};

TEST_F(SystemBrowserTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  install_opener();
  // A shell would split this at the space, or act on the semicolon, the pipe and the
  // substitutions.
  const std::string url = "https://x.invalid/a b;touch pwned&c=$(id)|`id`'\"";
  EXPECT_TRUE(make_system_browser()->open(url));
  EXPECT_EQ(wait_for_arguments(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "pwned"));
}

TEST_F(SystemBrowserTest, RefusesAddressesThatAreNotHttp) {
  install_opener();
  // The script is in place, so false here comes from the address and not from a missing opener.
  EXPECT_FALSE(make_system_browser()->open("file:///etc/passwd"));
  EXPECT_FALSE(make_system_browser()->open("-https://x.invalid/"));
}

TEST_F(SystemBrowserTest, ReportsAMissingOpener) {
  // PATH is now just the temporary directory, where this test has installed no script.
  setenv("PATH", dir_.path().c_str(), 1);
  EXPECT_FALSE(make_system_browser()->open("https://x.invalid/"));
}

}  // namespace
}  // namespace tieba
