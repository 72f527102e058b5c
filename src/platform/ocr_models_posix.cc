// Debian's model files, where tesseract-ocr-chi-sim and tesseract-ocr-eng
// put them.
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/errors.h"
#include "platform/ocr_models.h"

namespace tieba {

namespace {

constexpr std::string_view model_folder = "/usr/share/tesseract-ocr/5/tessdata/";

}  // namespace

std::vector<char> ocr_model(std::string_view language) {
  // Checked before the path is built, so that no other string can become part of a file name.
  if (language != ocr_chinese && language != ocr_english) {
    throw Failure(with_cause("没有这种语言的文字识别模型", std::string(language)));
  }
  const std::string path = std::string(model_folder) + std::string(language) + ".traineddata";
  // Cleared so that an error left by an earlier call is not reported as the cause. Where errno is
  // still 0 at the failure, as it can be for an empty file, EIO is reported.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes;
  if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file || file.bad() || bytes.empty()) {
    const std::error_code error(errno != 0 ? errno : EIO, std::generic_category());
    throw Failure("无法读取文字识别模型 " + path + "（" + system_reason(error) + "）");
  }
  return bytes;
}

}  // namespace tieba
