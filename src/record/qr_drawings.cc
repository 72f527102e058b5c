/*
 * Draws many texts at once: the calling thread and its helpers take indexes from one shared
 * counter until it passes the last text. Each result is written at its own index, so the results
 * keep the order of the texts and need no lock.
 */
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "record/qr_svg.h"

namespace tieba {

namespace {

std::string drawing_of(const std::string& text, int pixels) {
  const std::optional<QrModules> modules = qr_modules(text);
  return modules ? qr_svg(*modules, pixels) : std::string();
}

}  // namespace

std::vector<std::string> qr_drawings(const std::vector<const std::string*>& texts, int pixels) {
  std::vector<std::string> made(texts.size());
  // Up to 15 texts stay on the calling thread; from 112 on, the limit is 8 workers or the
  // hardware's threads.
  const std::size_t workers = std::min<std::size_t>(
      {std::max(1u, std::thread::hardware_concurrency()), 8, texts.size() / 16 + 1});
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    try {
      for (std::size_t i; (i = next++) < texts.size();) made[i] = drawing_of(*texts[i], pixels);
    } catch (...) {
      const std::lock_guard lock(failure_lock);
      failure = std::current_exception();
      // Leaves no index to take, so the other workers stop after their current text.
      next = texts.size();
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t i = 1; i < workers; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers, or none: the work gets done all the same.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  // Only after the joins, since destroying a thread that is still joinable ends the program.
  if (failure) std::rethrow_exception(failure);
  return made;
}

}  // namespace tieba
