// Screening of one picture: download, decode, barcode readings, and a copy in
// the archive folder for every group invitation found. It prints nothing and
// counts nothing; what happened is in the outcome.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/interrupt.h"
#include "platform/random.h"

namespace tieba {

// What screening needs from outside.
struct ScreeningTools {
  Http& http;
  Random& random;
  Interrupts& interrupts;
  std::filesystem::path archive_folder;  // where invitation pictures are copied
};

struct PictureOutcome {
  // The picture's file name: 16 random characters, "_", the post date, ".jpg".
  // Empty when the download failed before a name was drawn.
  std::string name;
  // The invitations read, in reading order, one copy of the picture archived
  // under `name` for each. Empty when the picture carries none.
  std::vector<std::string> archived;
  // Set when screening failed: the download, the decoding, a copy, or a
  // console interrupt. Copies made before the failure stay archived.
  std::exception_ptr failure;

  bool failed() const { return failure != nullptr; }
  // The failure in words for the user; empty when there was none.
  std::string reason() const;
};

// Never throws: every failure, an interrupt included, ends in the outcome.
PictureOutcome screen_picture(const ScreeningTools& tools, const std::string& link,
                              const std::string& post_date);

}  // namespace tieba
