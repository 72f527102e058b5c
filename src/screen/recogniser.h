// The text recogniser that reads what a group card prints beside its code:
// Tesseract 5's LSTM engine with the Chinese and English models of
// platform/ocr_models.h, loaded from memory, the same way on every platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/interrupt.h"
#include "screen/decode.h"

namespace tesseract {
class TessBaseAPI;
}

namespace tieba {

// A box in the pixels of the raster read.
struct TextBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct RecognisedWord {
  std::string text;      // UTF-8
  float confidence = 0;  // 0 to 100, as the recogniser rates it
  TextBox box;
};

struct RecognisedLine {
  std::vector<RecognisedWord> words;
  TextBox box;
};

class Recogniser {
 public:
  // Loads the models of `languages`, the recogniser's names joined by '+'
  // ("chi_sim+eng"); throws Failure, its cause in words, when they cannot
  // be had or the recogniser refuses them. Prints nothing.
  explicit Recogniser(const std::string& languages);
  ~Recogniser();
  Recogniser(const Recogniser&) = delete;
  Recogniser& operator=(const Recogniser&) = delete;

  // The text lines of a raster laid out as one block of text, top down.
  // Throws Interrupted when a console interrupt comes while it reads (the
  // reading is given up), Failure when the recogniser fails.
  std::vector<RecognisedLine> read(const GreyImage& image, Interrupts& interrupts);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace tieba
