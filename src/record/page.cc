#include "record/page.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "record/html.h"
#include "record/shown_text.h"

namespace tieba {

namespace {

// Inline style only: the policy forbids scripts and every load but the
// archive's pictures, which are the page's own files (the thumbnails).
// Each card is a subgrid of five rows of the page's grid, so that the
// codes, texts and facts of the cards in one row line up; the drawing box
// is one size and fits, with the paddings, a screen 320 px wide.
constexpr std::string_view head =
    "<!DOCTYPE html>\n"
    "<html lang=\"zh-CN\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'; "
    "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
    "<meta name=\"referrer\" content=\"no-referrer\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>仍有效的微信群二维码</title>\n"
    "<style>\n"
    "body{margin:0;padding:24px;background:#f2f3f5;color:#1f2329;"
    "font:15px/1.6 system-ui,\"Microsoft YaHei\",\"PingFang SC\",\"Noto Sans CJK SC\",sans-serif}\n"
    "h1{margin:0 0 4px;font-size:24px}\n"
    "p.summary{margin:0 0 20px;color:#4e5969}\n"
    "p.warn{background:#fff7e8;border:1px solid #ffcf8b;border-radius:6px;padding:8px 12px;"
    "overflow-wrap:anywhere}\n"
    "main{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,300px),1fr));"
    "gap:20px}\n"
    "article{display:grid;grid-row:span 5;grid-template-rows:subgrid;row-gap:0;"
    "justify-items:center;min-width:0;background:#fff;border-radius:10px;"
    "box-shadow:0 1px 4px rgba(0,0,0,.15);padding:16px}\n"
    "h2{margin:0 0 10px;font-size:16px;line-height:1.4;text-align:center;overflow-wrap:anywhere}\n"
    "h2.none{font-weight:normal;color:#86909c}\n"
    "hgroup{margin:0 0 10px;max-width:100%;text-align:center}\n"
    "hgroup h2{margin:0}\n"
    "hgroup p{margin:2px 0 0;font-size:13px;color:#4e5969;overflow-wrap:anywhere}\n"
    "div.code{display:flex;align-items:center;justify-content:center;width:264px;max-width:100%;"
    "aspect-ratio:1}\n"
    "div.code svg{display:block;max-width:100%;height:auto}\n"
    "div.none{color:#86909c;text-align:center}\n"
    "p.text{margin:12px 0 4px;font:14px/1.4 ui-monospace,Consolas,monospace;text-align:center;"
    "max-width:100%;overflow-wrap:anywhere}\n"
    "p.left{margin:0 0 8px;font-weight:bold;color:#00a870;text-align:center}\n"
    "p.left.soon{color:#e37318}\n"
    "dl{display:grid;grid-template-columns:auto minmax(0,1fr);gap:2px 10px;justify-self:stretch;"
    "align-content:start;margin:0;font-size:13px}\n"
    "dt{color:#86909c}\n"
    "dd{margin:0}\n"
    "dd.small{font-size:12px;overflow-wrap:anywhere}\n"
    "span.also{color:#4e5969}\n"
    "dd.pictures{display:flex;flex-wrap:wrap;gap:6px;margin-top:2px}\n"
    "dd.pictures img{display:block;width:72px;height:72px;object-fit:cover;border-radius:4px;"
    "background:#e5e6eb;overflow:hidden;font-size:10px}\n"
    "bdi{white-space:pre-wrap}\n"
    "span.w{display:inline-block;max-width:100%;overflow-wrap:anywhere}\n"
    "span.ctl{color:#c9353f;background:#fdecee;border-radius:3px}\n"
    "a{color:#1664ff}\n"
    "@media (max-width:400px){body{padding:12px}article{padding:12px 10px}}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>仍有效的微信群二维码</h1>\n";

std::string number(long long n) { return std::to_string(n); }

// The page is made by adding to one string.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  Writer& operator<<(std::string_view markup) {
    out_ += markup;
    return *this;
  }
  // Text from outside as a person reads it (shown_text.h).
  Writer& shown(std::string_view text, Breaks breaks = Breaks::natural) {
    append_shown(out_, text, breaks);
    return *this;
  }
  // Text from outside in a quoted attribute.
  Writer& attribute(std::string_view text) {
    append_escaped(out_, text);
    return *this;
  }
  // Text from outside as an image's alternative text.
  Writer& alternative(std::string_view text) {
    append_shown_attribute(out_, text);
    return *this;
  }
  // The relative address of the archive copy "<day>/<file>".
  Writer& picture_address(std::string_view picture) {
    const std::size_t slash = picture.find('/');
    append_address_segment(out_, picture.substr(0, slash));
    out_ += '/';
    append_address_segment(out_, picture.substr(slash + 1));
    return *this;
  }

 private:
  std::string& out_;
};

void summary(Writer& out, const PageModel& model) {
  out << "<p class=\"summary\">更新于 " << format_date(model.today) << "：";
  if (model.cards.empty()) {
    out << "目前没有仍有效的二维码。";
  } else {
    out << number(model.cards.size() + model.more) << " 个仍有效的二维码，新发的在前。";
  }
  if (model.more > 0) {
    out << "这里列出最新的 " << number(model.cards.size()) << " 个，另有 " << number(model.more)
        << " 个仍有效的未列出。";
  }
  if (model.expired > 0) out << "已过期的 " << number(model.expired) << " 个未列出。";
  if (model.expired_by_card > 0) {
    out << "卡片写明已过期的 " << number(model.expired_by_card) << " 个未列出。";
  }
  if (model.undated > 0) out << "发帖日期不明的 " << number(model.undated) << " 个未列出。";
  out << "</p>\n";
  for (const std::string& problem : model.problems) {
    out << "<p class=\"warn\">";
    out.shown(problem) << "，其中的二维码没有列出。</p>\n";
  }
}

// The title that heads a card: its newest thread's that has one; null
// when the card's rows came from files without titles.
const std::string* headline(const CodeCard& card) {
  const auto titled = std::find_if(card.thread_titles.rbegin(), card.thread_titles.rend(),
                                   [](const std::string& title) { return !title.empty(); });
  return titled == card.thread_titles.rend() ? nullptr : &*titled;
}

// The group's name where a card gave one, the thread's title beneath it;
// else the title alone.
void title(Writer& out, const CodeCard& card, const std::string* headline) {
  if (!card.group_name.empty()) {
    out << "<hgroup><h2>";
    out.shown(card.group_name) << "</h2>";
    if (headline) {
      out << "<p>";
      out.shown(*headline) << "</p>";
    }
    out << "</hgroup>\n";
    return;
  }
  if (!headline) {
    out << "<h2 class=\"none\">未记录帖子标题</h2>\n";
    return;
  }
  out << "<h2>";
  out.shown(*headline) << "</h2>\n";
}

void drawing(Writer& out, const std::string& svg) {
  if (svg.empty()) {
    out << "<div class=\"code none\">无法画出这个二维码</div>\n";
  } else {
    out << "<div class=\"code\">" << svg << "</div>\n";
  }
}

// A day as a person says it: 1月10日, with the year where it is not the
// page's.
std::string spoken_day(const std::string& day, Date today) {
  const std::optional<Date> date = parse_date(day);
  if (!date) return day;
  const std::string year = date->year == today.year ? "" : number(date->year) + "年";
  return year + number(date->month) + "月" + number(date->day) + "日";
}

// Until when the code works, in words with the day: a page is read days
// after it was written.
void days_left(Writer& out, const CodeCard& card, Date today) {
  out << (card.days_left <= 1 ? "<p class=\"left soon\">" : "<p class=\"left\">");
  if (card.card_expiry.empty()) {
    out << "按发帖日期推算，最晚 " << spoken_day(card.expiry, today) << "失效";
  } else {
    out << "卡片写明 " << spoken_day(card.card_expiry, today) << "前有效";
  }
  // The days left break onto a line of their own as a whole.
  if (card.days_left == 0) {
    out << "<span class=\"w\">（今天是最后一天）</span></p>\n";
  } else {
    out << "<span class=\"w\">（还剩 " << number(card.days_left) << " 天）</span></p>\n";
  }
}

void forums(Writer& out, const CodeCard& card) {
  out << "<dt>贴吧</dt><dd>";
  for (std::size_t i = 0; i < card.forums.size(); ++i) {
    if (i > 0) out << "、";
    out.shown(card.forums[i]);
  }
  out << "</dd>\n";
}

// Each thread's link, and after it its title where that is not the card's.
void thread_links(Writer& out, const CodeCard& card, const std::string* headline) {
  out << "<dt>帖子</dt><dd class=\"small\">";
  for (std::size_t i = 0; i < card.threads.size(); ++i) {
    out << (i == 0 ? "<a href=\"" : "<br><a href=\"");
    out.attribute(card.threads[i]) << "\" rel=\"noreferrer noopener\" target=\"_blank\">";
    out.shown(card.threads[i], Breaks::at_separators) << "</a>";
    if (i < card.thread_titles.size() && !card.thread_titles[i].empty() &&
        card.thread_titles[i] != *headline) {
      out << " <span class=\"also\">";
      out.shown(card.thread_titles[i]) << "</span>";
    }
  }
  out << "</dd>\n";
}

// Each archive copy as a thumbnail that opens the picture.
void thumbnails(Writer& out, const CodeCard& card) {
  out << "<dt>存档图片</dt><dd class=\"pictures\">";
  for (const std::string& picture : card.pictures) {
    out << "<a href=\"";
    out.picture_address(picture) << "\"><img src=\"";
    out.picture_address(picture) << "\" alt=\"";
    out.alternative(picture) << "\" loading=\"lazy\"></a>";
  }
  out << "</dd>\n";
}

void card_html(Writer& out, const CodeCard& card, const DrawCode& draw, Date today) {
  out << "<article>\n";
  const std::string* heading = headline(card);
  title(out, card, heading);
  drawing(out, draw(card.text));
  out << "<p class=\"text\">";
  out.shown(card.text, Breaks::at_separators) << "</p>\n";
  days_left(out, card, today);
  out << "<dl>\n<dt>首次发帖</dt><dd>" << card.first_post << "</dd>\n";
  out << "<dt>最晚失效</dt><dd>" << card.expiry << "</dd>\n";
  out << "<dt>发现</dt><dd>" << number(card.sightings) << " 次：";
  for (std::size_t i = 0; i < card.days.size(); ++i) {
    if (i > 0) out << "、";
    out << card.days[i];
  }
  out << "</dd>\n";
  if (!card.forums.empty()) forums(out, card);
  if (!card.threads.empty()) thread_links(out, card, heading);
  if (!card.pictures.empty()) thumbnails(out, card);
  out << "</dl>\n</article>\n";
}

}  // namespace

std::string page_html(const PageModel& model, const DrawCode& draw) {
  std::string page(head);
  Writer out(page);
  summary(out, model);
  out << "<main>\n";
  for (const CodeCard& card : model.cards) card_html(out, card, draw, model.today);
  out << "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace tieba
