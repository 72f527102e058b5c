// Which barcode symbols carry a WeChat group invitation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/read_code.h"

namespace tieba {

// The beginning of a WeChat group-invitation link, and of those WeChat has
// issued beside it since 2023 on its newer link host.
inline constexpr char invite_prefix[] = "https://weixin.qq.com/g/";
inline constexpr char newer_invite_prefix[] = "https://c.weixin.com/g/";

// Whether the text contains either prefix anywhere (exact, case-sensitive).
bool holds_invitation(std::string_view text);

// The symbols, in their order, whose data is UTF-8 text that holds an
// invitation. Data that is not UTF-8 is passed over.
std::vector<std::string> invitations(const std::vector<std::string>& symbols);
// The same of codes read with where they lie.
std::vector<ReadCode> invitation_codes(const std::vector<ReadCode>& codes);

// One reading of a picture: the symbols it yields, in their order.
using Reading = std::function<std::vector<std::string>()>;

// The invitations of the first reading, in order, that yields any; the
// readings after it are not made. Empty when none yields an invitation.
std::vector<std::string> first_invitations(const std::vector<Reading>& readings);

}  // namespace tieba
