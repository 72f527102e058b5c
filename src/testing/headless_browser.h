// Debian's Chromium, headless, for tests of the page of codes: it opens a
// page from the disk as a user would, each time with a fresh profile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tieba::testing {

// Chromium found on PATH, nullopt when there is none.
std::optional<std::filesystem::path> find_chromium();

class HeadlessBrowser {
 public:
  explicit HeadlessBrowser(std::filesystem::path chromium);

  // The PNG of the page at `page` in a window of width × height CSS pixels,
  // one device pixel each. Throws std::runtime_error when Chromium fails.
  std::string screenshot(const std::filesystem::path& page, int width, int height) const;
  // The page's document as Chromium serializes it once loaded and its
  // scripts had a few seconds, in a window of width × height CSS pixels
  // (Chromium makes a window 500 wide at the least).
  std::string dump_dom(const std::filesystem::path& page, int width = 1280,
                       int height = 1640) const;

 private:
  // Chromium's standard output; `output`, when named, must exist afterwards.
  std::string run(const std::vector<std::string>& actions, const std::filesystem::path& page,
                  const std::filesystem::path& output) const;

  std::filesystem::path chromium_;
};

// The address of a file as a browser's address bar shows it.
std::string file_address(const std::filesystem::path& path);

}  // namespace tieba::testing
