// The forum walk: the list pages of one forum, the threads listed on them,
// the post-date cutoff and the picture links of each opening post. Each
// picture link is printed and then handed to the picture step.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/http.h"
#include "platform/interrupt.h"

namespace tieba {

// What the walk needs from outside.
struct WalkTools {
  Http& http;
  Console& console;
  Clock& clock;
  Sleeper& sleeper;
  Interrupts& interrupts;
};

// One picture link, with the thread it came from.
struct PictureLink {
  std::string url;        // pic_prefix, the signature, ".jpg"
  std::string post_date;  // as the thread page writes it
  std::string thread;     // the thread address
  std::string title;      // the thread's title on the list page (thread_title.h)
  std::string forum;      // the forum walked, as the user typed it
};

// What the picture step reports back.
struct PictureReport {
  bool read = true;         // false when the picture could not be screened
  int codes = 0;            // detection lines printed for it
  bool lost = false;        // it carries codes, but its archive copy could not be made
  int expired_by_card = 0;  // of the codes, those whose card says they expired before today
};

// Screens one picture; an exception it lets through drops that picture
// only, and an interrupt (Interrupted) is said: "已跳过：<link>".
using PictureStep = std::function<PictureReport(const PictureLink&)>;

// How one thread ended.
enum class ThreadOutcome {
  no_link,  // its title block has no usable link: nothing printed
  no_date,  // no tail text or post date on its page
  too_old,  // posted before the cutoff: the skip message
  no_body,  // no opening post body
  handled,  // every picture link handed on; the only outcome that pauses
  failed,   // a fetch failed or an interrupt came
};

// What one walk did, for its summary line.
struct WalkCounts {
  long long threads = 0;          // thread addresses printed
  long long recent = 0;           // post dates printed (they passed the cutoff)
  long long pictures = 0;         // picture links handed to the picture step
  long long unread = 0;           // pictures that could not be screened
  long long lost = 0;             // pictures with codes whose archive copy could not be made
  long long codes = 0;            // detection lines printed
  long long expired_by_card = 0;  // of those, codes whose card says they have expired
};

inline constexpr long long threads_per_page = 50;
inline constexpr int thread_pause_seconds = 2;
inline constexpr int page_pause_seconds = 3;

// Walks the first `pages` list pages of `forum`, sending `headers` with every
// list and thread page, and prints the closing lines. A list page that cannot
// be fetched leaves by a Failure that names the forum and the page number, an
// interrupt outside a thread by Interrupted.
WalkCounts walk_forum(const WalkTools& tools, const Headers& headers, std::string_view forum,
                      long long pages, const PictureStep& picture_step);

}  // namespace tieba
