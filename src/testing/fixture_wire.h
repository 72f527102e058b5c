// The files that the test side and the fixture server process exchange:
// the routes it serves and the log of the requests it was sent. Every
// string travels as base64, so any bytes survive the trip through JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testing/fixture_server.h"

namespace tieba::testing {

std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);  // ignores anything not base64

// A JSON list of routes, as fixture_server.py reads it.
std::string routes_json(const std::vector<Route>& routes);

// One line of the request log, as fixture_server.py writes it.
SeenRequest parse_log_line(std::string_view line);

}  // namespace tieba::testing
