// The console on Windows. Each standard handle is taken as it is: a real
// console is read and written as UTF-16 (ReadConsoleW, WriteConsoleW), a
// pipe or file as UTF-8 bytes, unchanged.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/interrupt.h"
#include "platform/interrupt_win32.h"
#include "platform/line_reader.h"
#include "platform/wide_win32.h"

namespace tieba {
namespace {

constexpr wchar_t kEndOfInput = 0x1a;  // Ctrl-Z, typed at the start of a line

struct StdHandle {
  explicit StdHandle(DWORD which) : handle(GetStdHandle(which)) {
    DWORD mode;
    console = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
  }
  HANDLE handle;
  bool console;
};

void write_console(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(std::min<size_t>(text.size(), 8192));
    if (!WriteConsoleW(handle, text.data(), size, &written, nullptr) || written == 0) {
      throw Failure("无法写出到控制台");
    }
    text.remove_prefix(written);
  }
}

void write_bytes(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 20));
    if (!WriteFile(handle, text.data(), size, &written, nullptr)) {
      throw Failure("无法写出到控制台");
    }
    text.remove_prefix(written);
  }
}

void write_to(const StdHandle& out, std::string_view text) {
  if (out.console) {
    write_console(out.handle, widen(text));
  } else {
    write_bytes(out.handle, text);
  }
}

class WindowsConsole : public Console {
 public:
  void write(std::string_view text) override { write_to(out_, text); }

  void error_line(std::string_view text) override {
    std::string line(text);
    line += '\n';
    try {
      write_to(err_, line);
    } catch (const Failure&) {
      // Nowhere left to say it.
    }
  }

  std::optional<std::string> read_line() override { return lines_.read_line(); }

  // A console that cmd.exe or PowerShell started the program from lists
  // that shell too.
  bool closes_with_program() const override {
    if (!in_.console || !out_.console) return false;
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
  }

 private:
  // Reads more input into `buffer`; false at end of input.
  bool fill(std::string& buffer) {
    return in_.console ? fill_from_console(buffer) : fill_from_file(buffer);
  }

  // An interrupt cancels the read (see CancellableRead); a line that it
  // ended is dropped with it.
  bool fill_from_console(std::string& buffer) {
    wchar_t chunk[1024];
    for (;;) {
      DWORD count = 0;
      BOOL ok;
      {
        CancellableRead cancellable;
        throw_if_interrupted();
        ok = ReadConsoleW(in_.handle, chunk, 1024, &count, nullptr);
      }
      throw_if_interrupted();
      if (!ok && GetLastError() != ERROR_OPERATION_ABORTED) return false;
      if (!ok || count == 0) {
        // Ctrl-C ends the read before the handler thread has run.
        WaitForSingleObject(interrupt_event(), 500);
        continue;
      }
      if (at_line_start_ && chunk[0] == kEndOfInput) return false;
      append_wide(std::wstring_view(chunk, count), buffer);
      return true;
    }
  }

  // A surrogate pair may be split between two reads.
  void append_wide(std::wstring_view text, std::string& buffer) {
    pending_wide_ += text;
    size_t keep = IS_HIGH_SURROGATE(pending_wide_.back()) ? 1 : 0;
    buffer += narrow(std::wstring_view(pending_wide_).substr(0, pending_wide_.size() - keep));
    pending_wide_.erase(0, pending_wide_.size() - keep);
    at_line_start_ = text.back() == L'\n';
  }

  bool fill_from_file(std::string& buffer) {
    char chunk[4096];
    for (;;) {
      DWORD count = 0;
      BOOL ok;
      {
        CancellableRead cancellable;
        throw_if_interrupted();
        ok = ReadFile(in_.handle, chunk, sizeof chunk, &count, nullptr);
      }
      if (ok && count > 0) {
        buffer.append(chunk, count);
        return true;
      }
      if (ok || GetLastError() != ERROR_OPERATION_ABORTED) return false;
    }
  }

  StdHandle in_{STD_INPUT_HANDLE};
  StdHandle out_{STD_OUTPUT_HANDLE};
  StdHandle err_{STD_ERROR_HANDLE};
  std::wstring pending_wide_;
  bool at_line_start_ = true;
  LineReader lines_{[this](std::string& buffer) { return fill(buffer); }};
};

}  // namespace

std::unique_ptr<Console> make_system_console() { return std::make_unique<WindowsConsole>(); }

}  // namespace tieba
