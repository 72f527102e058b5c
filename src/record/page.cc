#include "record/page.h"

#include <string_view>

#include "record/html.h"

namespace tieba {

namespace {

// Inline style only: the policy forbids scripts and every load, so the page
// needs nothing but itself, from the disk as from anywhere.
constexpr std::string_view head =
    "<!DOCTYPE html>\n"
    "<html lang=\"zh-CN\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
    "<meta name=\"referrer\" content=\"no-referrer\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>仍有效的微信群二维码</title>\n"
    "<style>\n"
    "body{margin:0;padding:24px;background:#f2f3f5;color:#1f2329;"
    "font:15px/1.6 system-ui,\"Microsoft YaHei\",\"PingFang SC\",\"Noto Sans CJK SC\",sans-serif}\n"
    "h1{margin:0 0 4px;font-size:24px}\n"
    "p.summary{margin:0 0 20px;color:#4e5969}\n"
    "p.warn{background:#fff7e8;border:1px solid #ffcf8b;border-radius:6px;padding:8px 12px}\n"
    "main{display:grid;grid-template-columns:repeat(auto-fill,minmax(300px,1fr));gap:20px}\n"
    "article{display:flex;flex-direction:column;align-items:center;background:#fff;"
    "border-radius:10px;box-shadow:0 1px 4px rgba(0,0,0,.15);padding:16px}\n"
    "svg{display:block}\n"
    "div.none{padding:40px 0;color:#86909c}\n"
    "p.text{margin:12px 0 4px;font:14px/1.4 ui-monospace,Consolas,monospace;"
    "word-break:break-all;text-align:center}\n"
    "p.left{margin:0 0 8px;font-weight:bold;color:#00a870}\n"
    "p.left.soon{color:#e37318}\n"
    "dl{display:grid;grid-template-columns:auto 1fr;gap:2px 10px;width:100%;margin:0;"
    "font-size:13px}\n"
    "dt{color:#86909c}\n"
    "dd{margin:0;word-break:break-all}\n"
    "dd.small{font-size:12px}\n"
    "a{color:#1664ff}\n"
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
  // Text from outside, escaped.
  Writer& text(std::string_view text) {
    append_escaped(out_, text);
    return *this;
  }

 private:
  std::string& out_;
};

void summary(Writer& out, const PageModel& model) {
  out << "<p class=\"summary\">" << format_date(model.today) << " 写出：";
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
  if (model.undated > 0) out << "发帖日期不明的 " << number(model.undated) << " 个未列出。";
  out << "</p>\n";
  for (const std::string& problem : model.problems) {
    out << "<p class=\"warn\">";
    out.text(problem) << "，其中的二维码没有列出。</p>\n";
  }
}

void days_left(Writer& out, const CodeCard& card) {
  if (card.days_left == 0) {
    out << "<p class=\"left soon\">今天是最后一天</p>\n";
    return;
  }
  out << (card.days_left == 1 ? "<p class=\"left soon\">" : "<p class=\"left\">") << "还剩 "
      << number(card.days_left) << " 天</p>\n";
}

void thread_links(Writer& out, const CodeCard& card) {
  out << "<dt>帖子</dt><dd class=\"small\">";
  for (std::size_t i = 0; i < card.threads.size(); ++i) {
    out << (i == 0 ? "<a href=\"" : "<br><a href=\"");
    out.text(card.threads[i]) << "\" rel=\"noreferrer noopener\" target=\"_blank\">";
    out.text(card.threads[i]) << "</a>";
  }
  out << "</dd>\n";
}

void picture_links(Writer& out, std::string& page, const CodeCard& card) {
  out << "<dt>存档图片</dt><dd class=\"small\">";
  for (std::size_t i = 0; i < card.pictures.size(); ++i) {
    const std::string_view picture = card.pictures[i];
    const std::size_t slash = picture.find('/');
    out << (i == 0 ? "<a href=\"" : "<br><a href=\"");
    append_address_segment(page, picture.substr(0, slash));
    out << "/";
    append_address_segment(page, picture.substr(slash + 1));
    out << "\">";
    out.text(picture.substr(slash + 1)) << "</a>";
  }
  out << "</dd>\n";
}

void card_html(Writer& out, std::string& page, const CodeCard& card, const DrawCode& draw) {
  const std::string& drawing = draw(card.text);
  out << "<article>\n";
  out << (drawing.empty() ? "<div class=\"none\">无法画出这个二维码</div>" : drawing) << "\n";
  out << "<p class=\"text\">";
  out.text(card.text) << "</p>\n";
  days_left(out, card);
  out << "<dl>\n<dt>首次发帖</dt><dd>" << card.first_post << "</dd>\n";
  out << "<dt>最晚失效</dt><dd>" << card.expiry << "</dd>\n";
  out << "<dt>发现</dt><dd>" << number(card.sightings) << " 次：";
  for (std::size_t i = 0; i < card.days.size(); ++i) {
    if (i > 0) out << "、";
    out.text(card.days[i]);
  }
  out << "</dd>\n";
  if (!card.threads.empty()) thread_links(out, card);
  if (!card.pictures.empty()) picture_links(out, page, card);
  out << "</dl>\n</article>\n";
}

}  // namespace

std::string page_html(const PageModel& model, const DrawCode& draw) {
  std::string page(head);
  Writer out(page);
  summary(out, model);
  out << "<main>\n";
  for (const CodeCard& card : model.cards) card_html(out, page, card, draw);
  out << "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace tieba
