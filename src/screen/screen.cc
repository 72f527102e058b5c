// The download is screened in memory; the record writes what is kept.
#include "screen/screen.h"

#include "platform/errors.h"
#include "screen/decode.h"
#include "screen/second_scan.h"

namespace tieba {

namespace {

constexpr char name_characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned name_length = 16;
// Serves as both the connect and the total limit, in milliseconds, so a slow server holds up one
// picture for about two seconds.
constexpr long picture_timeout_ms = 2000;

HttpOptions picture_options() {
  HttpOptions options;  // no headers of our own
  options.connect_timeout_ms = picture_timeout_ms;
  options.total_timeout_ms = picture_timeout_ms;
  // 64 MiB, 67,108,864 bytes; the shift is done in std::size_t.
  options.max_body = std::size_t{64} << 20;
  return options;
}

std::string picture_name(Random& random, const std::string& post_date) {
  std::string name;
  for (unsigned i = 0; i < name_length; ++i) {
    // sizeof counts the terminating NUL, so one is taken off: the bound is 36, and a draw of 0
    // gives 'a', 35 gives '9'.
    name += name_characters[random.below(sizeof name_characters - 1)];
  }
  return name + "_" + post_date + ".jpg";
}

void screen_into(const ScreeningTools& tools, const std::string& link, const std::string& post_date,
                 PictureOutcome& outcome) {
  HttpReply reply = tools.http.get(link, picture_options());
  outcome.name = picture_name(tools.random, post_date);
  tools.interrupts.throw_if_pending();
  GreyImage image = decode_grey(reply.body);
  tools.interrupts.throw_if_pending();
  outcome.codes = invitation_codes_in(image, tools.interrupts);
  outcome.invitations = texts_of(outcome.codes);
  if (!outcome.invitations.empty()) {
    outcome.picture = std::move(reply.body);
    outcome.raster = std::move(image);
  }
}

}  // namespace

std::string PictureOutcome::reason() const {
  // std::rethrow_exception must not be given a null pointer.
  if (!failure) return "";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (const Interrupted&) {
    return "已中断";
  } catch (...) {
    return "未知错误";
  }
}

PictureOutcome screen_picture(const ScreeningTools& tools, const std::string& link,
                              const std::string& post_date) {
  PictureOutcome outcome;
  try {
    // Filled by reference, so what was set before a throw survives it.
    screen_into(tools, link, post_date, outcome);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  return outcome;
}

}  // namespace tieba
