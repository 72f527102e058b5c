/*
 * Picks out the decoded symbols that hold a group invitation, and tries readings of a picture in
 * turn until one yields any.
 */
#include "screen/invitation.h"

#include "platform/utf8.h"

namespace tieba {

std::vector<std::string> texts_of(const std::vector<ReadCode>& codes) {
  std::vector<std::string> texts;
  for (const ReadCode& code : codes) texts.push_back(code.text);
  return texts;
}

bool holds_invitation(std::string_view text) {
  return text.find(invite_prefix) != std::string_view::npos ||
         text.find(newer_invite_prefix) != std::string_view::npos;
}

// Duplicates stay: two symbols with the same text give two entries.
std::vector<std::string> invitations(const std::vector<std::string>& symbols) {
  std::vector<std::string> found;
  for (const std::string& data : symbols) {
    if (is_valid_utf8(data) && holds_invitation(data)) {
      found.push_back(data);
    }
  }
  return found;
}

// The condition must match the one in invitations(), or the texts and the located codes would
// disagree.
std::vector<ReadCode> invitation_codes(const std::vector<ReadCode>& codes) {
  std::vector<ReadCode> found;
  for (const ReadCode& code : codes) {
    if (is_valid_utf8(code.text) && holds_invitation(code.text)) found.push_back(code);
  }
  return found;
}

std::vector<std::string> first_invitations(const std::vector<Reading>& readings) {
  for (const Reading& reading : readings) {
    // A reading does its work only when called here, so those after the first success cost
    // nothing.
    std::vector<std::string> found = invitations(reading());
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace tieba
