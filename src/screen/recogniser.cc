#include "screen/recogniser.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <exception>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/ocr_models.h"

namespace tieba {

namespace {

// Tesseract asks its reader for "<folder>/<language>.traineddata"; the folder
// is a name of ours, no file is opened.
constexpr char model_folder[] = "embedded";
constexpr std::string_view model_suffix = ".traineddata";

// Where the reader keeps what it could not serve, for Init's caller: the
// reader is called from inside Tesseract, where no exception may pass. A
// plain pointer: a thread_local exception_ptr is freed twice at thread exit
// under mingw's winpthreads.
thread_local std::exception_ptr* model_failure = nullptr;

bool read_model(const char* filename, std::vector<char>* data) {
  std::string_view name(filename);
  if (name.size() > model_suffix.size() && name.ends_with(model_suffix)) {
    name.remove_suffix(model_suffix.size());
  }
  name.remove_prefix(name.find_last_of('/') == std::string_view::npos ? 0
                                                                      : name.find_last_of('/') + 1);
  if (name != ocr_chinese && name != ocr_english) return false;
  try {
    *data = ocr_model(name);
    return true;
  } catch (...) {
    if (model_failure && !*model_failure) *model_failure = std::current_exception();
    return false;
  }
}

// Tesseract's own output goes nowhere; its debug output is the only
// thing it prints once these are set.
const std::vector<std::string> quiet_names{"debug_file"};
const std::vector<std::string> quiet_values{"/dev/null"};

struct Cancelling {
  Interrupts& interrupts;
  bool interrupted = false;
};

bool cancel_on_interrupt(void* data, int) {
  auto* cancelling = static_cast<Cancelling*>(data);
  try {
    cancelling->interrupts.throw_if_pending();
  } catch (const Interrupted&) {
    cancelling->interrupted = true;
  }
  return cancelling->interrupted;
}

TextBox box_of(const tesseract::ResultIterator& at, tesseract::PageIteratorLevel level) {
  TextBox box;
  at.BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
  return box;
}

std::string text_of(const tesseract::ResultIterator& at, tesseract::PageIteratorLevel level) {
  const std::unique_ptr<char[]> text(at.GetUTF8Text(level));
  return text ? std::string(text.get()) : std::string();
}

std::vector<RecognisedLine> lines_of(tesseract::ResultIterator& at) {
  std::vector<RecognisedLine> lines;
  do {
    if (at.Empty(tesseract::RIL_WORD)) continue;
    if (lines.empty() || at.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      lines.push_back({.words = {}, .box = box_of(at, tesseract::RIL_TEXTLINE)});
    }
    lines.back().words.push_back({.text = text_of(at, tesseract::RIL_WORD),
                                  .confidence = at.Confidence(tesseract::RIL_WORD),
                                  .box = box_of(at, tesseract::RIL_WORD)});
  } while (at.Next(tesseract::RIL_WORD));
  return lines;
}

// Debian's libtesseract is built with OpenMP, whose parallel loops in the
// LSTM engine take four threads for a line of text: four times the processor
// time for the same wall time on lines this short. With no active parallel
// level every loop runs on the calling thread. The Windows build has no
// OpenMP; neither does a Tesseract built without it.
void recognise_single_threaded() {
#ifndef _WIN32
  using SetLevels = void (*)(int);
  if (void* symbol = dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")) {
    reinterpret_cast<SetLevels>(symbol)(0);
  }
#endif
}

}  // namespace

Recogniser::Recogniser(const std::string& languages)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  recognise_single_threaded();
  std::exception_ptr failure;
  model_failure = &failure;
  const int status = api_->Init(model_folder, 0, languages.c_str(), tesseract::OEM_LSTM_ONLY,
                                nullptr, 0, &quiet_names, &quiet_values, false, read_model);
  model_failure = nullptr;
  if (failure) std::rethrow_exception(failure);
  if (status != 0) throw Failure("文字识别模型无法载入，Tesseract Init " + std::to_string(status));
  api_->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
}

Recogniser::~Recogniser() { api_->End(); }

std::vector<RecognisedLine> Recogniser::read(const GreyImage& image, Interrupts& interrupts) {
  if (image.width == 0 || image.height == 0) return {};
  api_->SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
  api_->SetSourceResolution(300);
  Cancelling cancelling{interrupts};
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = cancel_on_interrupt;
  monitor.cancel_this = &cancelling;
  const int status = api_->Recognize(&monitor);
  if (cancelling.interrupted) {
    api_->Clear();
    throw Interrupted{};
  }
  if (status != 0) {
    api_->Clear();
    throw Failure("文字识别失败，Tesseract Recognize " + std::to_string(status));
  }
  std::vector<RecognisedLine> lines;
  if (const std::unique_ptr<tesseract::ResultIterator> at(api_->GetIterator()); at) {
    lines = lines_of(*at);
  }
  api_->Clear();
  return lines;
}

}  // namespace tieba
