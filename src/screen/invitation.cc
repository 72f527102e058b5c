/*
 * Filters symbol texts for group invitations and tries readings one by one, calling each only when
 * those before it gave none.
 */
#include "screen/invitation.h"

#include "platform/utf8.h"

namespace tieba {

bool holds_invitation(std::string_view text) {
  return text.find(invite_prefix) != std::string_view::npos ||
         text.find(newer_invite_prefix) != std::string_view::npos;
}

std::vector<std::string> invitations(const std::vector<std::string>& symbols) {
  std::vector<std::string> found;
  for (const std::string& data : symbols) {
    if (is_valid_utf8(data) && holds_invitation(data)) {
      // Duplicates stay, so a link shown by two symbols is returned twice.
      found.push_back(data);
    }
  }
  return found;
}

std::vector<std::string> first_invitations(const std::vector<Reading>& readings) {
  for (const Reading& reading : readings) {
    // A reading's symbols without an invitation are dropped here.
    std::vector<std::string> found = invitations(reading());
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace tieba
