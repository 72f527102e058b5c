/*
 * Joins kClosing and the summary sentence, with the five counts in parameter order and `separator`
 * both before and after the day in the folder's path.
 */
#include "testing/dialogue.h"

namespace tieba::testing {

std::string closing(int threads, int recent, int pictures, int failed, int codes,
                    const std::string& time1, char separator) {
  auto n = [](int value) { return std::to_string(value); };
  return kClosing + "本次统计：打开帖子" + n(threads) + "个，近期帖子" + n(recent) +
         "个，检查图片" + n(pictures) + "张，未能读取" + n(failed) + "张，发现微信群二维码" +
         n(codes) + "个，存于 img_ewm" + separator + time1 + separator + "\n";
}

}  // namespace tieba::testing
