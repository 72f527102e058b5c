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

std::string summary(const PageModel& model) {
  std::string line = "<p class=\"summary\">" + format_date(model.today) + " 写出：";
  line += model.cards.empty() ? std::string("目前没有仍有效的二维码。")
                              : number(model.cards.size()) + " 个仍有效的二维码，新发的在前。";
  if (model.expired > 0) line += "已过期的 " + number(model.expired) + " 个未列出。";
  if (model.undated > 0) line += "发帖日期不明的 " + number(model.undated) + " 个未列出。";
  return line + "</p>\n";
}

std::string problems(const PageModel& model) {
  std::string out;
  for (const std::string& problem : model.problems) {
    out += "<p class=\"warn\">" + html_escaped(problem) + "，其中的二维码没有列出。</p>\n";
  }
  return out;
}

std::string days_left(const CodeCard& card) {
  if (card.days_left == 0) return "<p class=\"left soon\">今天是最后一天</p>\n";
  return std::string("<p class=\"left") + (card.days_left == 1 ? " soon" : "") + "\">还剩 " +
         number(card.days_left) + " 天</p>\n";
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

std::string thread_links(const CodeCard& card) {
  std::vector<std::string> links;
  for (const std::string& thread : card.threads) {
    const std::string address = html_escaped(thread);
    links.push_back("<a href=\"" + address + "\" rel=\"noreferrer noopener\" target=\"_blank\">" +
                    address + "</a>");
  }
  return joined(links, "<br>");
}

std::string picture_links(const CodeCard& card) {
  std::vector<std::string> links;
  for (const std::string& picture : card.pictures) {
    const std::size_t slash = picture.find('/');
    const std::string file = picture.substr(slash + 1);
    links.push_back("<a href=\"" + address_segment(picture.substr(0, slash)) + "/" +
                    address_segment(file) + "\">" + html_escaped(file) + "</a>");
  }
  return joined(links, "<br>");
}

std::string entry(std::string_view term, const std::string& value, bool small = false) {
  return "<dt>" + std::string(term) + "</dt><dd" + (small ? " class=\"small\"" : "") + ">" + value +
         "</dd>\n";
}

std::string card_html(const CodeCard& card, const DrawCode& draw) {
  const std::string drawing = draw(card.text);
  std::string out = "<article>\n";
  out += drawing.empty() ? "<div class=\"none\">无法画出这个二维码</div>\n" : drawing + "\n";
  out += "<p class=\"text\">" + html_escaped(card.text) + "</p>\n" + days_left(card) + "<dl>\n";
  out += entry("首次发帖", card.first_post);
  out += entry("最晚失效", card.expiry);
  out += entry("发现", number(card.sightings) + " 次：" + html_escaped(joined(card.days, "、")));
  if (!card.threads.empty()) out += entry("帖子", thread_links(card), true);
  if (!card.pictures.empty()) out += entry("存档图片", picture_links(card), true);
  return out + "</dl>\n</article>\n";
}

}  // namespace

std::string page_html(const PageModel& model, const DrawCode& draw) {
  std::string out(head);
  out += summary(model) + problems(model) + "<main>\n";
  for (const CodeCard& card : model.cards) out += card_html(card, draw);
  return out + "</main>\n</body>\n</html>\n";
}

}  // namespace tieba
