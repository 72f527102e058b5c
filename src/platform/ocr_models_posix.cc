#include <fstream>
#include <iterator>
#include <string>

#include "platform/errors.h"
#include "platform/ocr_models.h"

namespace tieba {

std::vector<char> ocr_model(std::string_view language) {
  if (language != ocr_chinese && language != ocr_english) {
    throw Failure(with_cause("没有这种语言的文字识别模型", std::string(language)));
  }
  const std::string path =
      "/usr/share/tesseract-ocr/5/tessdata/" + std::string(language) + ".traineddata";
  std::ifstream file(path, std::ios::binary);
  std::vector<char> model{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.good() && !file.eof()) throw Failure(with_cause("找不到文字识别模型", path));
  if (model.empty()) throw Failure(with_cause("找不到文字识别模型", path));
  return model;
}

}  // namespace tieba
