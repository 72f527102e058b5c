// A run of the index writer alone, for the tests that start several at
// once: adds `rows` rows of texts of its own to the index of `run date`
// under the working folder, as a walk would, and tells each problem on
// standard error.
//   tieba_index_writer <run date> <name> <rows>
#include <cstdio>
#include <exception>
#include <string>

#include "record/index.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: tieba_index_writer <run date> <name> <rows>\n", stderr);
    return 2;
  }
  const std::string name = argv[2];
  const int rows = std::stoi(argv[3]);
  tieba::CodeIndex index(".", argv[1], [](const std::string& problem) {
    std::fprintf(stderr, "%s\n", problem.c_str());
  });
  for (int i = 0; i < rows; ++i) {
    index.add({.found = "2026-12-18 10:00:00",
               .file = name + ".jpg",
               .invitation = "https://weixin.qq.com/g/" + name + "-" + std::to_string(i),
               .thread = "https://tieba.baidu.com/p/1",
               .post_date = "2026-12-17",
               .picture = "p"});
  }
  return 0;
}
