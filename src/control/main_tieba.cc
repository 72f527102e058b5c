// The prompt loop: one forum per cycle, for as long as the program runs.
#include <string>

#include "control/page_count.h"
#include "control/settings.h"
#include "control/tieba_cai.h"
#include "platform/errors.h"

namespace tieba {
namespace {

void print_banner(Console& console) {
  console.line("");
  console.line(std::string(33, '#'));
  console.line(std::string("软件问题反馈QQ：") + support_qq);
  console.line("");
}

// Shows the prompt, without a line end, and reads the answer.
std::string ask(Console& console, std::string_view prompt) {
  console.write(prompt);
  auto answer = console.read_line();
  if (!answer) throw EndProgram{0};
  return *answer;
}

}  // namespace

void tieba_cai::main_tieba() {
  Console& console = platform_.console;
  for (;;) {
    print_banner(console);
    const std::string forum = ask(console, "输入贴吧名，不带吧字（如：微信公众号互粉）：");
    const std::string count_text = ask(console, "输入采集多少页帖子，推荐2-5：");
    if (forum.empty() || count_text.empty()) {
      console.line("认真一点，把这两个数填一下！");
      continue;
    }
    const std::optional<long long> pages = parse_page_count(count_text);
    if (!pages) {
      console.line("页数要填整数，请重新输入！");
      continue;
    }
    ba_content(forum, *pages);
  }
}

}  // namespace tieba
