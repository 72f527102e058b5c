// Hand-off of an address to the user's web browser.
#pragma once

#include <memory>
#include <string>

namespace tieba {

class Browser {
 public:
  virtual ~Browser() = default;
  // Starts the default browser on an http(s) address, without a shell.
  // Returns false when nothing could be started or the address is not http(s).
  virtual bool open(const std::string& url) = 0;
};

bool is_web_address(const std::string& url);  // begins with http:// or https://, any case

std::unique_ptr<Browser> make_system_browser();

}  // namespace tieba
