// The Windows exe's models are its own bytes (ocr_models_win32.S), so that
// it needs no file beside it.
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/ocr_models.h"

extern "C" {
extern const char tieba_ocr_model_chi_sim[];
extern const std::uint64_t tieba_ocr_model_chi_sim_size;
extern const char tieba_ocr_model_eng[];
extern const std::uint64_t tieba_ocr_model_eng_size;
}

namespace tieba {

std::vector<char> ocr_model(std::string_view language) {
  if (language == ocr_chinese) {
    return {tieba_ocr_model_chi_sim, tieba_ocr_model_chi_sim + tieba_ocr_model_chi_sim_size};
  }
  if (language == ocr_english) {
    return {tieba_ocr_model_eng, tieba_ocr_model_eng + tieba_ocr_model_eng_size};
  }
  throw Failure(
      with_cause("程序里没有这种语言的文字识别模型", "no embedded model " + std::string(language)));
}

}  // namespace tieba
