// Standard error on Windows after take_standard_error(), in a child run of
// this test program whose standard error is a pipe: what the C runtime's
// stderr and the process's standard error handle get (as ZBar's assertion
// warnings would) is lost, and the console's error lines come through.
#include <windows.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "platform/console.h"

namespace tieba {
namespace {

constexpr wchar_t kChildVariable[] = L"TIEBA_STANDARD_ERROR_CHILD";

bool in_child() { return GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0; }

// Run only as the child that the test below starts.
TEST(StandardErrorChild, WritesThroughEveryWay) {
  if (!in_child()) GTEST_SKIP() << "started by StandardErrorTest";
  take_standard_error();
  std::fputs("WARNING: decoder/databar.c:1265: Assertion failed.\n", stderr);
  std::fflush(stderr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), "by handle\n", 10, &written, nullptr);
  make_system_console()->error_line("提示：程序自己的一行");
}

HANDLE inheritable_null() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, OPEN_EXISTING, 0, nullptr);
}

TEST(StandardErrorTest, OnlyTheConsolesLinesReachStandardError) {
  if (in_child()) GTEST_SKIP();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  const HANDLE null = inheritable_null();
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=StandardErrorChild.*";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = null;
  start.hStdOutput = null;
  start.hStdError = write;
  PROCESS_INFORMATION child{};
  SetEnvironmentVariableW(kChildVariable, L"1");
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &start, &child);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  CloseHandle(write);
  CloseHandle(null);
  ASSERT_TRUE(started);
  std::string err;
  char chunk[256];
  DWORD n = 0;
  while (ReadFile(read, chunk, sizeof chunk, &n, nullptr) && n > 0) err.append(chunk, n);
  CloseHandle(read);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(err, "提示：程序自己的一行\n");
}

}  // namespace
}  // namespace tieba
