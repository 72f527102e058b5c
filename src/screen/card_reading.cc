#include "screen/card_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/ocr_models.h"
#include "platform/utf8.h"
#include "screen/card_lines.h"

namespace tieba {

namespace {

// Where a card's text lies, in code sides from the code's edges: the name
// above it (beside the members' avatars or beneath them), the validity line
// below it, a little wider than the code.
constexpr double name_reach = 0.9, name_spread = 0.5;
constexpr double validity_reach = 0.5, validity_spread = 0.65;
constexpr double clearance = 0.03;  // the code's own modules stay out
// Around the codes in a band, in code sides: their quiet zones.
constexpr double code_margin = 0.06;
// The side a code is scaled to for each band, so that the text comes out
// at the height the recogniser reads best (about 35 pixels); the others in
// turn where the one before gave nothing: a stray mark that the recogniser
// reads into a line at one scale is seldom there at another.
constexpr int name_scaled_sides[] = {450, 360};
constexpr int validity_scaled_sides[] = {650, 520};
// No line of a card's text is taller than this share of the code's side.
constexpr double tallest_text_share = 0.16;
// Words at the ends of a line below this confidence are taken for noise.
constexpr float edge_confidence = 50, noise_confidence = 10;
// A code smaller than this in the raster (a thumbnail) has text too small to read.
constexpr int least_code_side = 120;
// A band is no wider than this after scaling, whatever the code's shape.
constexpr int max_band_width = 2000;

TextBox bounds_of(const ReadCode& code) {
  TextBox box{code.corners.front().x, code.corners.front().y, code.corners.front().x,
              code.corners.front().y};
  for (const Corner& c : code.corners) {
    box.left = std::min(box.left, c.x);
    box.top = std::min(box.top, c.y);
    box.right = std::max(box.right, c.x);
    box.bottom = std::max(box.bottom, c.y);
  }
  return box;
}

int side_of(const TextBox& box) {
  return std::max(1, std::max(box.right - box.left, box.bottom - box.top));
}

TextBox clipped(TextBox box, int width, int height) {
  box.left = std::clamp(box.left, 0, width);
  box.right = std::clamp(box.right, box.left, width);
  box.top = std::clamp(box.top, 0, height);
  box.bottom = std::clamp(box.bottom, box.top, height);
  return box;
}

bool empty(const TextBox& box) { return box.right <= box.left || box.bottom <= box.top; }

std::uint8_t median_grey(const GreyImage& band) {
  std::vector<std::size_t> counts(256);
  for (std::uint8_t p : band.pixels) ++counts[p];
  std::size_t seen = 0;
  for (int grey = 0; grey < 256; ++grey) {
    seen += counts[grey];
    if (seen * 2 >= band.pixels.size()) return std::uint8_t(grey);
  }
  return 255;
}

// The band's ground darker than mid-grey is a dark card: its text is light.
bool dark(const GreyImage& band) { return median_grey(band) < 128; }

// Bilinear resampling of the band's pixels to `width` x `height`.
GreyImage resampled(const GreyImage& raster, const TextBox& band, int width, int height) {
  GreyImage out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
  const double sx = double(band.right - band.left) / width;
  const double sy = double(band.bottom - band.top) / height;
  for (int y = 0; y < height; ++y) {
    const double fy =
        std::clamp(band.top + (y + 0.5) * sy - 0.5, double(band.top), double(band.bottom - 1));
    const int y0 = int(fy), y1 = std::min(y0 + 1, band.bottom - 1);
    const double wy = fy - y0;
    for (int x = 0; x < width; ++x) {
      const double fx =
          std::clamp(band.left + (x + 0.5) * sx - 0.5, double(band.left), double(band.right - 1));
      const int x0 = int(fx), x1 = std::min(x0 + 1, band.right - 1);
      const double wx = fx - x0;
      auto at = [&](int px, int py) {
        return double(raster.pixels[std::size_t(py) * raster.width + px]);
      };
      const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
      const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
      out.pixels[std::size_t(y) * width + x] =
          std::uint8_t(std::lround(top * (1 - wy) + bottom * wy));
    }
  }
  return out;
}

// The codes in the band (a lower code's name band may reach up to the code
// above it, a banner's neighbour lie beside), painted with the ground of
// the rest, since the recogniser reads a code's modules as words of noise.
void paint_over(GreyImage& band, const std::vector<TextBox>& boxes) {
  if (boxes.empty()) return;
  auto inside = [&](int x, int y) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const TextBox& b) {
      return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
    });
  };
  GreyImage rest{band.width, 1, {}};
  for (int y = 0; y < band.height; ++y) {
    for (int x = 0; x < band.width; ++x) {
      if (!inside(x, y)) rest.pixels.push_back(band.pixels[std::size_t(y) * band.width + x]);
    }
  }
  const std::uint8_t ground = rest.pixels.empty() ? 255 : median_grey(rest);
  for (const TextBox& b : boxes) {
    for (int y = b.top; y < b.bottom; ++y) {
      std::fill_n(band.pixels.begin() + std::ptrdiff_t(y) * band.width + b.left, b.right - b.left,
                  ground);
    }
  }
}

// Pictures beside the name (the members' avatars, a chat partner's photo)
// and headings far larger than a name: wherever a column holds a run of
// pixels off the ground taller than any line of a name, the run's block is
// painted over with the ground, since the recogniser reads pictures as
// words of noise.
void paint_over_pictures(GreyImage& band, int tallest_text) {
  const std::uint8_t ground = median_grey(band);
  constexpr int off_ground = 30, bridged = 2;
  auto off = [&](int x, int y) {
    return std::abs(int(band.pixels[std::size_t(y) * band.width + x]) - ground) > off_ground;
  };
  struct Run {
    int top = 0, bottom = 0;
  };
  std::vector<std::optional<Run>> tall(band.width);
  auto keep = [&](int x, int top, int bottom) {
    if (bottom - top > tallest_text &&
        (!tall[x] || bottom - top > tall[x]->bottom - tall[x]->top)) {
      tall[x] = Run{top, bottom};
    }
  };
  for (int x = 0; x < band.width; ++x) {
    int start = -1, last = -1;
    for (int y = 0; y < band.height; ++y) {
      if (!off(x, y)) continue;
      if (start >= 0 && y - last - 1 > bridged) {
        keep(x, start, last + 1);
        start = -1;
      }
      if (start < 0) start = y;
      last = y;
    }
    if (start >= 0) keep(x, start, last + 1);
  }
  const int pad = std::max(2, tallest_text / 8);
  for (int x = 0; x < band.width;) {
    if (!tall[x]) {
      ++x;
      continue;
    }
    Run block = *tall[x];
    int end = x;
    for (; end < band.width && tall[end]; ++end) {
      block.top = std::min(block.top, tall[end]->top);
      block.bottom = std::max(block.bottom, tall[end]->bottom);
    }
    for (int y = std::max(0, block.top - pad); y < std::min(band.height, block.bottom + pad); ++y) {
      for (int px = std::max(0, x - pad); px < std::min(band.width, end + pad); ++px) {
        band.pixels[std::size_t(y) * band.width + px] = ground;
      }
    }
    x = end + pad;
  }
}

// An English card's validity line, as the Chinese model reads it: more
// Latin letters than ideographs.
bool latin(const std::vector<RecognisedLine>& lines) {
  std::size_t letters = 0, ideographs = 0;
  for (const RecognisedLine& line : lines) {
    for (const RecognisedWord& word : line.words) {
      for (char32_t c : decode_utf8(word.text).value_or(std::vector<char32_t>{})) {
        letters += (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        ideographs += c >= 0x3400 && c <= 0x9FFF;
      }
    }
  }
  return letters > ideographs;
}

ReadLine words_of(const RecognisedLine& line) {
  ReadLine words;
  for (const RecognisedWord& word : line.words) words.push_back({word.text, word.confidence});
  return words;
}

// A bracket glued to the month ("(12") takes the confidence of the whole
// word down with it, though each of its characters is read sure. Such a
// word is split into its characters: the brackets keep the word's
// confidence, the others take their own less a margin, so that only a
// character read all but certainly passes the date's confidence floor.
constexpr float symbol_margin = 50;
constexpr std::u32string_view brackets = U"([{<（［｛＜〈《【";

bool bracket(const std::string& symbol) {
  const std::optional<std::vector<char32_t>> points = decode_utf8(symbol);
  return points && points->size() == 1 && brackets.find(points->front()) != brackets.npos;
}

ReadLine validity_words(const RecognisedLine& line) {
  ReadLine words;
  for (const RecognisedWord& word : line.words) {
    if (std::none_of(word.symbols.begin(), word.symbols.end(),
                     [](const RecognisedSymbol& s) { return bracket(s.text); })) {
      words.push_back({word.text, word.confidence});
      continue;
    }
    for (const RecognisedSymbol& symbol : word.symbols) {
      words.push_back({symbol.text,
                       bracket(symbol.text) ? word.confidence : symbol.confidence - symbol_margin});
    }
  }
  return words;
}

// What the recogniser makes of the edge of a picture left of the text (the
// avatars): words of little confidence at the start of a line, left out;
// at its end only noise, so that a name read badly there is refused whole
// rather than given cut short.
RecognisedLine trimmed(const RecognisedLine& line) {
  auto first = line.words.begin(), last = line.words.end();
  while (first != last && first->confidence < edge_confidence) ++first;
  while (last != first && (last - 1)->confidence < noise_confidence) --last;
  RecognisedLine out{{first, last}, {}};
  if (out.words.empty()) return out;
  out.box = out.words.front().box;
  for (const RecognisedWord& word : out.words) {
    out.box.left = std::min(out.box.left, word.box.left);
    out.box.top = std::min(out.box.top, word.box.top);
    out.box.right = std::max(out.box.right, word.box.right);
    out.box.bottom = std::max(out.box.bottom, word.box.bottom);
  }
  return out;
}

bool continues(const RecognisedLine& above, const RecognisedLine& below) {
  const int height = below.box.bottom - below.box.top;
  const int above_height = above.box.bottom - above.box.top;
  const int gap = below.box.top - above.box.bottom;
  return gap < height && above_height < 2 * height && 2 * above_height > height;
}

// The name is the block of text nearest the code: its last line, and the
// line above where that one continues it (a name wrapped onto two lines),
// near and of about the same height.
std::vector<ReadLine> name_block(const std::vector<RecognisedLine>& read) {
  std::vector<RecognisedLine> lines;
  for (const RecognisedLine& line : read) {
    if (RecognisedLine kept = trimmed(line); !kept.words.empty()) lines.push_back(std::move(kept));
  }
  if (lines.empty()) return {};
  std::vector<ReadLine> block{words_of(lines.back())};
  if (lines.size() >= 2 && continues(lines[lines.size() - 2], lines.back())) {
    block.insert(block.begin(), words_of(lines[lines.size() - 2]));
  }
  return block;
}

}  // namespace

CardBands card_bands(const ReadCode& code, int width, int height) {
  if (code.corners.empty()) return {};
  const TextBox at = bounds_of(code);
  const int side = side_of(at);
  auto part = [side](double share) { return int(std::lround(side * share)); };
  const TextBox name{at.left - part(name_spread), at.top - part(name_reach),
                     at.right + part(name_spread), at.top - part(clearance)};
  const TextBox validity{at.left - part(validity_spread), at.bottom + part(clearance),
                         at.right + part(validity_spread), at.bottom + part(validity_reach)};
  return {clipped(name, width, height), clipped(validity, width, height)};
}

GreyImage band_for_reading(const GreyImage& raster, const TextBox& band, int code_side,
                           int scaled_side, const std::vector<TextBox>& codes) {
  if (empty(band)) return {};
  double scale = double(scaled_side) / std::max(1, code_side);
  scale = std::min(scale, double(max_band_width) / (band.right - band.left));
  const int width = std::max(1, int(std::lround((band.right - band.left) * scale)));
  const int height = std::max(1, int(std::lround((band.bottom - band.top) * scale)));
  GreyImage out = resampled(raster, band, width, height);
  std::vector<TextBox> covered;
  for (const TextBox& code : codes) {
    const int margin = int(std::lround(side_of(code) * code_margin));
    auto at = [&](int v, int from) { return int(std::lround((v - from) * scale)); };
    const TextBox in_band =
        clipped({at(code.left - margin, band.left), at(code.top - margin, band.top),
                 at(code.right + margin, band.left), at(code.bottom + margin, band.top)},
                width, height);
    if (!empty(in_band)) covered.push_back(in_band);
  }
  paint_over(out, covered);
  if (dark(out)) {
    for (std::uint8_t& p : out.pixels) p = std::uint8_t(255 - p);
  }
  paint_over_pictures(out, int(std::lround(code_side * scale * tallest_text_share)));
  return out;
}

CardReader::CardReader() = default;
CardReader::~CardReader() = default;

std::vector<CardText> CardReader::read(const GreyImage& raster, const std::vector<ReadCode>& codes,
                                       Date post_date, Interrupts& interrupts) {
  if (codes.empty()) return {};
  if (!chinese_) {
    chinese_ = std::make_unique<Recogniser>(std::string(ocr_chinese));
    english_ = std::make_unique<Recogniser>(std::string(ocr_english));
  }
  std::vector<TextBox> boxes;
  for (const ReadCode& code : codes) {
    if (!code.corners.empty()) boxes.push_back(bounds_of(code));
  }
  std::vector<CardText> texts;
  for (const ReadCode& code : codes) {
    texts.push_back(read_one(raster, code, boxes, post_date, interrupts));
  }
  return texts;
}

std::optional<Date> CardReader::read_date(const GreyImage& raster, const TextBox& band, int side,
                                          const std::vector<TextBox>& codes, Date post_date,
                                          Interrupts& interrupts) {
  Recogniser* recogniser = chinese_.get();
  for (int scaled_side : validity_scaled_sides) {
    const std::vector<RecognisedLine> lines =
        recogniser->read(band_for_reading(raster, band, side, scaled_side, codes), interrupts);
    for (const RecognisedLine& line : lines) {
      if (const std::optional<Date> date = validity_date(validity_words(line), post_date)) {
        return date;
      }
    }
    if (recogniser == chinese_.get() && latin(lines)) recogniser = english_.get();
  }
  return std::nullopt;
}

std::string CardReader::read_name(const GreyImage& raster, const TextBox& band, int side,
                                  const std::vector<TextBox>& codes, Interrupts& interrupts) {
  for (int scaled_side : name_scaled_sides) {
    const std::vector<RecognisedLine> lines =
        chinese_->read(band_for_reading(raster, band, side, scaled_side, codes), interrupts);
    if (std::string name = group_name(name_block(lines)); !name.empty()) return name;
  }
  return "";
}

CardText CardReader::read_one(const GreyImage& raster, const ReadCode& code,
                              const std::vector<TextBox>& codes, Date post_date,
                              Interrupts& interrupts) {
  CardText text;
  if (code.corners.empty()) return text;
  const CardBands bands = card_bands(code, raster.width, raster.height);
  const int side = side_of(bounds_of(code));
  if (side < least_code_side) return text;
  if (const std::optional<Date> date =
          read_date(raster, bands.validity, side, codes, post_date, interrupts)) {
    text.valid_until = format_date(*date);
  }
  text.group_name = read_name(raster, bands.name, side, codes, interrupts);
  return text;
}

}  // namespace tieba
