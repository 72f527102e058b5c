// What a group card prints beside each of its codes: the group's name above
// the code and the date the code is valid until below it, read from the
// picture with the recogniser. Only archived pictures are read: the
// recogniser's models are loaded at the first of them, once a run.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/interrupt.h"
#include "screen/decode.h"
#include "screen/read_code.h"
#include "screen/recogniser.h"

namespace tieba {

struct CardText {
  std::string group_name;   // "" where none was read
  std::string valid_until;  // "%Y-%m-%d", "" where none was read
};

// The two bands of a raster that a code's card prints its text in, in the
// raster's pixels (clipped to it; empty where the code touches the edge).
struct CardBands {
  TextBox name;      // above the code
  TextBox validity;  // below it
};
CardBands card_bands(const ReadCode& code, int width, int height);

// The band as the recogniser reads it best: dark text on a light ground,
// scaled so that a code `code_side` pixels wide would be `scaled_side`, the
// `codes` (the bounds of the picture's codes, in the raster's pixels) and
// their quiet zones painted over with the band's ground.
GreyImage band_for_reading(const GreyImage& raster, const TextBox& band, int code_side,
                           int scaled_side, const std::vector<TextBox>& codes);

class CardReader {
 public:
  CardReader();
  ~CardReader();
  CardReader(const CardReader&) = delete;
  CardReader& operator=(const CardReader&) = delete;

  // One CardText for each of the codes of `raster` (decode_grey()'s raster
  // of the picture, the codes where the screening read them), in their
  // order; a code with no text around it gives an empty one. Loads the recogniser at the first
  // call. Throws Failure where the models cannot be had or the recogniser
  // fails, Interrupted where a console interrupt comes meanwhile.
  std::vector<CardText> read(const GreyImage& raster, const std::vector<ReadCode>& codes,
                             Date post_date, Interrupts& interrupts);

 private:
  CardText read_one(const GreyImage& raster, const ReadCode& code,
                    const std::vector<TextBox>& codes, Date post_date, Interrupts& interrupts);
  std::optional<Date> read_date(const GreyImage& raster, const TextBox& band, int side,
                                const std::vector<TextBox>& codes, Date post_date,
                                Interrupts& interrupts);
  std::string read_name(const GreyImage& raster, const TextBox& band, int side,
                        const std::vector<TextBox>& codes, Interrupts& interrupts);

  // Names and validity lines are read in Chinese alone, which reads Latin
  // words too: with English beside it, the recogniser takes a line of small
  // Chinese for English now and then, and takes half as much memory again.
  // An English card's validity line, where the Chinese reading gives no
  // date, is read again in English.
  std::unique_ptr<Recogniser> chinese_;
  std::unique_ptr<Recogniser> english_;
};

}  // namespace tieba
