// The notice file read at start-up, in UTF-8, one item a line:
//   1  the newest version        3  the update message
//   2  the download address      4  an announcement, or "0" for none
// Lines end at "\n"; one "\r" before it belongs to the line end. Lines after
// the fourth are ignored.
#pragma once

#include <string>
#include <string_view>

#include "control/version.h"
#include "platform/errors.h"
#include "platform/http.h"

namespace tieba {

struct Notice {
  enum class Kind { nothing, announcement, update };
  Kind kind = Kind::nothing;
  std::string announcement;  // line 4, for an announcement
  std::string message;       // line 3, for an update
  std::string address;       // line 2, for an update
};

// What() is the reason, in words for the user.
class NoticeUnreadable : public Failure {
 public:
  using Failure::Failure;
};

// An update is due when line 1 names a version newer than `own`. Throws
// NoticeUnreadable for a status other than 2xx, a body that is not UTF-8,
// a line 1 that is not a version, or fewer lines than the case needs (3 for
// an update, 4 otherwise).
Notice read_notice(const HttpReply& reply, const Version& own);

}  // namespace tieba
