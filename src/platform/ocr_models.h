// The trained models of the text recogniser that reads a group card's name
// and expiry: Debian's "fast" integer models of simplified Chinese and
// English. On Linux they are the files of the tesseract-ocr-chi-sim and
// tesseract-ocr-eng packages; the Windows exe carries the same files in
// itself, so that it stays one file.
#pragma once

#include <string_view>
#include <vector>

namespace tieba {

// The languages the cards are read in, in the recogniser's own names.
inline constexpr std::string_view ocr_chinese = "chi_sim";
inline constexpr std::string_view ocr_english = "eng";

// The bytes of `<language>.traineddata`. Throws Failure, its cause in words,
// where the model cannot be had (a missing file, say).
std::vector<char> ocr_model(std::string_view language);

}  // namespace tieba
