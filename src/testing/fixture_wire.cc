/*
 * Writes routes as JSON text and reads a request log line back into a SeenRequest, by hand instead
 * of with a JSON parser. That works because base64 text holds no quote or backslash, so a string
 * ends at the next quote. Going out, routes_json joins the objects of route_json; coming in,
 * parse_log_line checks the keys by position among the quoted strings and searches the raw line
 * for the unquoted values.
 */
#include "testing/fixture_wire.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tieba::testing {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string quoted(std::string_view bytes) { return '"' + base64_encode(bytes) + '"'; }

std::string headers_json(const HeaderList& headers) {
  std::string out = "[";
  for (const auto& [name, value] : headers) {
    if (out.size() > 1) out += ',';
    out += '[' + quoted(name) + ',' + quoted(value) + ']';
  }
  return out + ']';
}

std::string route_json(const Route& r) {
  char numbers[96];
  // Seconds become whole milliseconds, rounded rather than cut off: 0.25 gives 250.
  std::snprintf(numbers, sizeof numbers,
                R"("status":%d,"delay_ms":%lld,"stall":%s,"trickle_ms":%lld)", r.status,
                std::llround(r.delay_s * 1000), r.stall ? "true" : "false",
                std::llround(r.trickle_s * 1000));
  return R"({"target":)" + quoted(r.target) + R"(,"body":)" + quoted(r.body) + R"(,"headers":)" +
         headers_json(r.headers) + ',' + numbers + '}';
}

// The quoted strings of a log line in order; keys and values alternate, and
// the header list is a flat run of name, value pairs after "headers".
std::vector<std::string> strings_of(std::string_view line) {
  std::vector<std::string> out;
  for (std::size_t i = line.find('"'); i != std::string_view::npos; i = line.find('"', i)) {
    std::size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos) throw std::runtime_error("bad fixture log line");
    out.emplace_back(line.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    // Three bytes make four 6-bit indexes, with '=' for those that have no byte behind them: "Hi"
    // is n = 0x486900, indexes 18, 6 and 36, so "SGk=".
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::string base64_decode(std::string_view text) {
  std::array<int, 256> value;
  value.fill(-1);
  for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    // Old bits run off the top of acc harmlessly, as fewer than 8 are pending before each step. In
    // "SGk=" 18 bits give two bytes, the '=' is skipped and the last 2 bits are dropped.
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string routes_json(const std::vector<Route>& routes) {
  std::string out = "[";
  for (const Route& r : routes) {
    if (out.size() > 1) out += ",\n";
    out += route_json(r);
  }
  return out + "]\n";
}

SeenRequest parse_log_line(std::string_view line) {
  std::vector<std::string> s = strings_of(line);
  // Without their values these keys would upset the alternation. Each is looked for right after
  // "tls", so "connection" has to come before "resumed" when a line has both.
  for (const char* key : {"connection", "resumed"}) {  // their values are not strings
    if (s.size() > 1 && s[1] == key) s.erase(s.begin() + 1);
  }
  // The even count lets the header loop read s[i + 1] without running past the end.
  if (s.size() < 6 || s[0] != "tls" || s[1] != "host" || s[3] != "target" || s[5] != "headers" ||
      s.size() % 2 != 0) {
    throw std::runtime_error("bad fixture log line: " + std::string(line));
  }
  SeenRequest seen;
  // Matches the exact spacing, one blank after the colon; a missing key reads as false.
  seen.tls = line.find(R"("tls": true)") != std::string_view::npos;
  seen.resumed = line.find(R"("resumed": true)") != std::string_view::npos;
  constexpr std::string_view kConnection = R"("connection": )";
  if (std::size_t at = line.find(kConnection); at != std::string_view::npos) {
    seen.connection = std::atoi(line.data() + at + kConnection.size());  // digits, then ','
  }
  seen.host = base64_decode(s[2]);
  seen.target = base64_decode(s[4]);
  for (std::size_t i = 6; i < s.size(); i += 2) {
    seen.headers.emplace_back(base64_decode(s[i]), base64_decode(s[i + 1]));
  }
  return seen;
}

}  // namespace tieba::testing
