// The exceptions that carry failures through the program, and the common
// causes of a failure in words for the user.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace tieba {

// Something went wrong; what() says what and why, in words for the user.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A console interrupt (Ctrl-C). Not a std::exception, so that only the
// handlers meant to take it do.
struct Interrupted {};

// Ends the program with this status; thrown at end of input and after a
// forced update.
struct EndProgram {
  int status;
};

// A reason as the user reads it: the cause in Chinese, then the technical
// reason for a report, "磁盘已满，No space left on device"; the technical
// reason alone when there is no cause in words.
std::string with_cause(std::string_view cause, std::string_view technical);

// The cause of a failed file or system operation, from its POSIX or Windows
// code: disk full, a file above the size limit, no permission, a read-only
// disk, not a folder, a folder where a file was meant, no such file, a path
// too long, a file in use, no file locks. Empty for the others.
std::string_view system_cause(const std::error_code& error);

// with_cause(system_cause(error), the system's own message).
std::string system_reason(const std::error_code& error);

// A reply whose HTTP status is not 2xx, for the user: "服务器上没有这个文件，HTTP 404".
std::string http_status_reason(long status);

}  // namespace tieba
