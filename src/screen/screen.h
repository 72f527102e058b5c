// Screening of one picture: download, decode, barcode readings and the
// invitation test. It prints nothing, counts nothing and writes no file;
// what happened is in the outcome, for the record to keep.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/interrupt.h"
#include "platform/random.h"
#include "screen/decode.h"
#include "screen/read_code.h"

namespace tieba {

// What screening needs from outside.
struct ScreeningTools {
  Http& http;
  Random& random;
  Interrupts& interrupts;
};

struct PictureOutcome {
  // The picture's file name: 16 random characters, "_", the post date, ".jpg".
  // Empty when the download failed before a name was drawn.
  std::string name;
  // The invitations read, in reading order; empty when the picture carries
  // none.
  std::vector<std::string> invitations;
  // The same codes, each with where it lies in the raster that decode_grey()
  // makes of the picture.
  std::vector<ReadCode> codes;
  // The raster the codes were read in, kept with them for the reading of
  // their cards.
  GreyImage raster;
  // The downloaded bytes, kept when there are invitations.
  std::string picture;
  // Set when screening failed: the download, the decoding, or a console
  // interrupt.
  std::exception_ptr failure;

  bool failed() const { return failure != nullptr; }
  // The failure in words for the user; empty when there was none.
  std::string reason() const;
};

// Never throws: every failure, an interrupt included, ends in the outcome.
PictureOutcome screen_picture(const ScreeningTools& tools, const std::string& link,
                              const std::string& post_date);

}  // namespace tieba
