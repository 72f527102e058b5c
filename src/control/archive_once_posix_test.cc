// A picture with several invitations is archived once, watched with inotify:
// every copy creates a temporary file and ends in a rename onto its name.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "control/tieba_cai.h"
#include "record/index_reader.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "testing/pictures/pictures.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

// How many times a file was renamed onto `name` in the folder since the
// watch began.
class RenameWatch {
 public:
  explicit RenameWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Creations between the renames keep the kernel from folding like
    // events into one.
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~RenameWatch() { close(fd_); }

  int count(const std::string& name) const {
    int seen = 0;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++seen;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return seen;
  }

 private:
  int fd_;
};

TEST(ArchiveOnceTest, APictureWithThreeInvitationsIsWrittenOnceAndGetsThreeRows) {
  testing::FakePlatform fake{{2026, 12, 18}};
  tieba_cai collector{fake.platform};
  const std::string list = "https://tieba.baidu.com/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=0";
  fake.http.serve(list, testing::list_page({"/p/1"}));
  fake.http.serve("https://tieba.baidu.com/p/1", testing::thread_page("2026-12-17", {"a"}));
  const std::string body = testing::encode_jpeg(
      testing::qr_picture({"https://weixin.qq.com/g/one", "https://weixin.qq.com/g/two",
                           "https://weixin.qq.com/g/three"}));
  fake.http.serve(std::string(pic_prefix) + "a.jpg", body);
  const fs::path folder = fake.dir.path() / "img_ewm" / "2026-12-18";
  fs::create_directories(folder);
  const RenameWatch watch(folder);

  collector.ba_content("互粉", 1);

  const std::string name = "abcdefghijklmnop_2026-12-17.jpg";
  EXPECT_EQ(watch.count(name), 1);
  EXPECT_EQ(testing::read_file(folder / name), body);
  const std::string out = fake.console.out;
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = out.find("检测到微信二维码：" + name, at)) != out.npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(read_index_file(folder / "index.csv", [](IndexRow&) {}).rows, 3u);
}

}  // namespace
}  // namespace tieba
