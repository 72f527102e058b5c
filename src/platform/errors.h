// The exceptions that carry failures through the program.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace tieba
