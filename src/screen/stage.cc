#include "screen/stage.h"

#include <algorithm>
#include <cstdint>

// Before 2.0, Result::text() gives UTF-8 only when this is defined.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "screen/contrast.h"
#include "screen/invitation.h"

namespace tieba {

namespace {

// QR codes only: invitations are QR codes, and the other readers would cost
// every picture without a code several times as much. The QR detector finds
// codes at any angle, so turned copies of the picture would only serve
// linear codes. Trying harder and on a downscaled copy finds more of the
// small and of the strongly blurred codes for a few milliseconds a picture;
// the local-average threshold copes with uneven light. Micro QR codes stay
// off: Debian's ZXing-cpp keeps its assertions, and its Micro QR reader
// aborts the process on some rasters of scattered squares (stage_test.cc).
ZXing::DecodeHints qr_hints(ZXing::Binarizer binarizer) {
  return ZXing::DecodeHints()
      .setFormats(ZXing::BarcodeFormat::QRCode)
      .setTryHarder(true)
      .setTryRotate(false)
      .setTryDownscale(true)
      .setBinarizer(binarizer);
}

}  // namespace

// Measured on floods of patterns and on photographs of up to 2048²: about
// 7 ns a pixel, and 18 to 40 ns for each of the n³ triples of candidates
// that its search tries, as ZXing-cpp sees somewhat more than this search.
Cost zxing_cost(long long pixels, std::size_t candidates, std::size_t layer_candidates) {
  const auto cube = [](std::size_t count) {
    const auto n = static_cast<long long>(count);
    return n * n * n / 20;
  };
  return pixels / 100 + cube(candidates) + cube(layer_candidates);
}

Cost copy_cost(long long pixels) { return pixels / 300; }

// Measured on photographs and screenshots of 0.4 to 4 megapixels: about
// 50 ns a pixel.
Cost zbar_cost(long long pixels) { return pixels / 20; }

ReadingState::ReadingState(const GreyImage& image)
    : raster(image), factor(shrink_factor(image, further_pixels)) {
  if (factor > 1) shrunk = tieba::shrunk(image, factor);
}

Cost zxing_cost_of_working(const ReadingState& state, long long pixels) {
  if (!state.searched || state.finders.overflowed) return beyond;
  const GreyImage& working = state.working();
  if (pixels == 0) pixels = std::int64_t{working.width} * working.height;
  return zxing_cost(pixels, state.finders.candidates.size(), state.layer_candidates);
}

// Each layer is shrunk from the one before, as ZXing-cpp's pyramid makes
// it, so that the pixels searched are the ones it reads.
std::size_t layer_candidates(const GreyImage& copy, Threshold threshold) {
  std::size_t seen = 0;
  GreyImage layer;
  for (const GreyImage* above = &copy; std::min(above->width, above->height) > zxing_layer_side;
       above = &layer) {
    layer = shrunk(*above, zxing_layer_factor);
    const FinderSearch search =
        search_finders(threshold == Threshold::fixed ? thresholded(layer) : layer);
    seen += search.candidates.size();
    if (search.overflowed || seen > most_candidates) return most_candidates + 1;
  }
  return seen;
}

LayerSearch layer_search(const GreyImage& copy) {
  LayerSearch search;
  if (std::min(copy.width, copy.height) <= zxing_layer_side) return search;
  const GreyImage layer = shrunk(copy, zxing_layer_factor);
  search.first = search_finders_both(layer);
  if (search.first.dark.overflowed) {
    search.candidates = most_candidates + 1;
    return search;
  }
  search.candidates = search.first.dark.candidates.size() + layer_candidates(layer);
  if (search.candidates > most_candidates) search.candidates = most_candidates + 1;
  return search;
}

SearchedCopy searched_copy(GreyImage image, const Placing& placing) {
  SearchedCopy copy{std::move(image), placing, {}, 0};
  copy.finders = search_finders(copy.image);
  if (!copy.finders.overflowed) copy.layer_candidates = layer_candidates(copy.image);
  return copy;
}

Cost zxing_cost_of(const SearchedCopy& copy) {
  if (copy.image.pixels.empty() || copy.finders.overflowed) return beyond;
  return zxing_cost(std::int64_t{copy.image.width} * copy.image.height,
                    copy.finders.candidates.size(), copy.layer_candidates);
}

std::vector<ReadCode> read_zxing(const GreyImage& copy, const Placing& placing,
                                 Threshold threshold) {
  if (copy.pixels.empty()) return {};
  static const ZXing::DecodeHints local = qr_hints(ZXing::Binarizer::LocalAverage);
  static const ZXing::DecodeHints fixed = qr_hints(ZXing::Binarizer::FixedThreshold);
  const ZXing::DecodeHints& hints = threshold == Threshold::fixed ? fixed : local;
  const ZXing::ImageView view(copy.pixels.data(), copy.width, copy.height, ZXing::ImageFormat::Lum);
  std::vector<ReadCode> codes;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    ReadCode& code = codes.emplace_back(ReadCode{result.text(), {}});
    for (const ZXing::PointI& corner : result.position()) {
      code.corners.push_back({corner.x * placing.times / placing.per + placing.x,
                              corner.y * placing.times / placing.per + placing.y});
    }
  }
  return codes;
}

std::vector<ReadCode> run_stages(const GreyImage& image, const std::vector<Stage>& stages,
                                 Interrupts* interrupts) {
  if (image.pixels.empty()) return {};
  ReadingState state(image);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (interrupts && i > 0) interrupts->throw_if_pending();
    const Stage& stage = stages[i];
    const Cost cost = stage.cost(state);
    if (cost > stage.bound || state.spent + cost > picture_bound) continue;
    std::vector<ReadCode> codes = stage.read(state);
    state.spent += cost;
    std::vector<ReadCode> found = invitation_codes(codes);
    if (!found.empty()) return found;
    for (ReadCode& code : codes) state.codes.push_back(std::move(code));
  }
  return {};
}

}  // namespace tieba
