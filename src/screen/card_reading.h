// What a group card prints beside each of its codes: the group's name above
// the code and the date the code is valid until below it, read from the
// picture with the recogniser. Only archived pictures are read: the
// recogniser's models are loaded at the first of them, once a run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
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
// scaled so that a code `code_side` pixels wide would be `scaled_side`.
GreyImage band_for_reading(const GreyImage& raster, const TextBox& band, int code_side,
                           int scaled_side);

class CardReader {
 public:
  CardReader();
  ~CardReader();
  CardReader(const CardReader&) = delete;
  CardReader& operator=(const CardReader&) = delete;

  // One CardText for each of the codes of `picture` (the bytes screened,
  // the codes where decode_grey() found them), in their order; a code with
  // no text around it gives an empty one. Loads the recogniser at the first
  // call. Throws Failure where the models cannot be had or the recogniser
  // fails, Interrupted where a console interrupt comes meanwhile.
  std::vector<CardText> read(std::string_view picture, const std::vector<ReadCode>& codes,
                             Date post_date, Interrupts& interrupts);

 private:
  CardText read_one(const GreyImage& raster, const ReadCode& code, Date post_date,
                    Interrupts& interrupts);

  // Names are read in Chinese alone, which reads their Latin words too: with
  // English beside it, the recogniser takes a line of small Chinese for
  // English now and then. Validity lines come in both languages.
  std::unique_ptr<Recogniser> names_;
  std::unique_ptr<Recogniser> validity_;
};

}  // namespace tieba
