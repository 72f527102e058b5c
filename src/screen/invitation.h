// Which barcode symbols carry a WeChat group invitation.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tieba {

// The beginning of every WeChat group-invitation link.
inline constexpr char invite_prefix[] = "https://weixin.qq.com/g/";

// The symbols, in their order, whose data is UTF-8 text containing
// invite_prefix anywhere. Data that is not UTF-8 is passed over.
std::vector<std::string> invitations(const std::vector<std::string>& symbols);

// One reading of a picture: the symbols it yields, in their order.
using Reading = std::function<std::vector<std::string>()>;

// The invitations of the first reading, in order, that yields any; the
// readings after it are not made. Empty when none yields an invitation.
std::vector<std::string> first_invitations(const std::vector<Reading>& readings);

}  // namespace tieba
