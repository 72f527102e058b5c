// Which barcode symbols carry a WeChat group invitation.
#pragma once

#include <string>
#include <vector>

namespace tieba {

// The beginning of every WeChat group-invitation link.
inline constexpr char invite_prefix[] = "https://weixin.qq.com/g/";

// The symbols, in their order, whose data is UTF-8 text containing
// invite_prefix anywhere. Data that is not UTF-8 is passed over.
std::vector<std::string> invitations(const std::vector<std::string>& symbols);

}  // namespace tieba
