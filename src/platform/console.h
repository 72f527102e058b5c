// Console line input and output of UTF-8 text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tieba {

class Console {
 public:
  virtual ~Console() = default;
  // Writes text to standard output as it stands (no line end added).
  virtual void write(std::string_view text) = 0;
  // One line of standard error.
  virtual void error_line(std::string_view text) = 0;
  // Reads one line without its line end ("\n" or "\r\n"); nullopt at end of
  // input. Throws Interrupted on a console interrupt.
  virtual std::optional<std::string> read_line() = 0;
  // True when the console window is the program's alone and closes as it
  // ends, as after a double-click on Windows: no other process shares it,
  // and input and output are the console itself, not a pipe or a file.
  virtual bool closes_with_program() const { return false; }

  void line(std::string_view text) {
    write(text);
    write("\n");
  }
};

// The console on the process's standard handles.
std::unique_ptr<Console> make_system_console();

// Called once at start, before the console is made: the console's error
// lines go on to what standard error is now, through a copy of it, while
// the C library's standard error (and on Windows the process's standard
// error handle) is pointed at the null device, so that what libraries print
// there, such as ZBar's assertion warnings, never reaches the user. On
// POSIX a standard descriptor the program was started without is opened on
// the null device first: input then ends at once.
void take_standard_error();

}  // namespace tieba
