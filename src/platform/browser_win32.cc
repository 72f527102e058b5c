// The browser hand-off on Windows: the shell opens the address with the
// user's default browser.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <string>

#include "platform/browser.h"
#include "platform/wide_win32.h"

namespace tieba {
namespace {

class ShellBrowser : public Browser {
 public:
  bool open(const std::string& url) override {
    if (!is_web_address(url)) return false;
    // The shell may hand the address over through COM.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::wstring address = widen(url);
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    return result > 32;
  }
};

}  // namespace

std::unique_ptr<Browser> make_system_browser() { return std::make_unique<ShellBrowser>(); }

}  // namespace tieba
