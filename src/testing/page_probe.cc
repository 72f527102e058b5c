/*
 * Measures how Chromium lays out a page. probe_page writes two files beside the page: a copy with
 * the probe script added, and a frame page that shows the copy at the wanted size. The script
 * posts its report to the frame page, which stores it in a pre element; dump_dom returns that
 * document and parse turns the report into a PageProbe. The script and parse share one line format
 * and have to change together.
 */
#include "testing/page_probe.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/fakes.h"
#include "testing/shown_page.h"

namespace tieba::testing {

namespace fs = std::filesystem;

const std::vector<std::string> probed_parts{"h2", "div.code", "p.text", "p.left", "dl"};

namespace {

// Runs once the page has loaded; writes one fact a line, and each line of
// a text as "| " and the line. The parts' selectors stand in for PARTS.
constexpr std::string_view probe_script = R"(<script>
addEventListener('load', () => {
  const out = [];
  const root = document.documentElement;
  const width = root.clientWidth;
  out.push('viewport ' + width + ' ' + root.scrollWidth);
  for (const e of document.body.querySelectorAll('*')) {
    const r = e.getBoundingClientRect();
    if (r.width > 0 && (r.left < -0.5 || r.right > width + 0.5)) {
      out.push('outside ' + e.localName + '.' + (e.getAttribute('class') || '') + ' ' +
               r.left + ' ' + r.right);
    }
  }
  const range = document.createRange();
  for (const e of document.querySelectorAll('p.text, a[target]')) {
    out.push('text');
    const lines = [''];
    let top = null;
    const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode());) {
      for (let i = 0; i < node.length;) {
        const step = node.data.codePointAt(i) > 0xFFFF ? 2 : 1;
        range.setStart(node, i);
        range.setEnd(node, i + step);
        const rects = range.getClientRects();
        if (rects.length > 0 && rects[0].width > 0) {
          if (top !== null && rects[0].top > top + 4) lines.push('');
          if (top === null || rects[0].top > top + 4) top = rects[0].top;
        }
        lines[lines.length - 1] += node.data.substr(i, step);
        i += step;
      }
    }
    for (const line of lines) out.push('| ' + line);
  }
  for (const card of document.querySelectorAll('article')) {
    const top = (e) => e ? Math.round(e.getBoundingClientRect().top) : -1;
    out.push('card ' + top(card) + ' ' + PARTS.map((s) => top(card.querySelector(s))).join(' '));
  }
  for (const img of document.images) out.push('img ' + img.naturalWidth + ' ' + img.getAttribute('src'));
  if (parent !== window) {
    parent.postMessage(out.join('\n'), '*');
  } else {
    const pre = document.createElement('pre');
    pre.id = 'probe';
    pre.textContent = out.join('\n');
    document.body.append(pre);
  }
});
</script>
)";

// probe_page fills in PAGE, WIDTH and HEIGHT. Margin and border are zero so that the copy's
// viewport gets exactly the size given. Chromium treats files from the disk as separate origins,
// so the report arrives as a message; textContent keeps any markup in it as plain text.
constexpr std::string_view frame_page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body style="margin:0">
<iframe src="PAGE" style="border:0;width:WIDTHpx;height:HEIGHTpx"></iframe>
<pre id="probe"></pre>
<script>
addEventListener('message', (e) => { document.getElementById('probe').textContent = e.data; });
</script>
</body></html>
)";

// Changes the first occurrence only. Throwing when there is none stops the probe if the page no
// longer has the text it relies on.
void replace(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + std::string(from) + " to probe");
  text.replace(at, from.size(), to);
}

// Gives the script's array literal, as in ['h2','div.code']. A size above 1 means that a part
// already follows the bracket. Selectors go in unescaped, so they must not contain a single quote.
std::string parts_array() {
  std::string array = "[";
  for (const std::string& part : probed_parts)
    array += (array.size() > 1 ? ",'" : "'") + part + "'";
  return array + "]";
}

// The first word of a line selects the kind of fact. "card 10 24 60 -1 90 120" becomes top 10 and
// five parts, the third of them absent. A "|" line belongs to the latest "text" line and is
// ignored before the first.
PageProbe parse(const std::string& report) {
  PageProbe probe;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "viewport") {
      words >> probe.viewport_width >> probe.scroll_width;
    } else if (what == "outside") {
      probe.outside.push_back(line.substr(8));
    } else if (what == "text") {
      probe.texts.emplace_back();
    } else if (what == "|" && !probe.texts.empty()) {
      ProbedText& text = probe.texts.back();
      // substr(2) relies on the space the script writes after the bar even for an empty line.
      text.lines.push_back(line.substr(2));
      text.text += text.lines.back();
    } else if (what == "card") {
      ProbedCard& card = probe.cards.emplace_back();
      words >> card.top;
      for (int top; words >> top;) card.parts.push_back(top);
    } else if (what == "img") {
      ProbedImage& image = probe.images.emplace_back();
      words >> image.natural_width >> image.source;
    }
  }
  return probe;
}

// Removes the probe's files, however the probe ends.
struct Made {
  std::vector<fs::path> files;
  ~Made() {
    // The error_code overload reports failure without throwing, which would end the program if it
    // happened in this destructor.
    std::error_code ignored;
    for (const fs::path& file : files) fs::remove(file, ignored);
  }
};

}  // namespace

PageProbe probe_page(const HeadlessBrowser& browser, const fs::path& page, int width, int height,
                     std::string_view extra) {
  std::string copy = read_file(page);
  // Without a script-src the page's policy would block the probe script.
  replace(copy, "default-src 'none'; ", "default-src 'none'; script-src 'unsafe-inline'; ");
  std::string script(probe_script);
  // Done before the script joins the page, where the search could hit the page's own text first.
  replace(script, "PARTS", parts_array());
  replace(copy, "</body>", std::string(extra) + script + "</body>");
  std::string frame(frame_page);
  replace(frame, "PAGE", ".probe.html");
  replace(frame, "WIDTH", std::to_string(width));
  replace(frame, "HEIGHT", std::to_string(height));
  // Set up before either file is written, so an exception further down still removes both.
  Made made{{page.parent_path() / ".probe.html", page.parent_path() / ".probe-frame.html"}};
  // The temporary stream closes at the end of the statement, so the file is complete before
  // Chromium starts.
  std::ofstream(made.files[0], std::ios::binary) << copy;
  std::ofstream(made.files[1], std::ios::binary) << frame;
  // Chromium's window cannot be narrower than 500, hence the frame: width 320 gets a window of
  // 500, width 1280 one of 1300.
  const std::string dom = browser.dump_dom(made.files[1], std::max(500, width + 20), height);
  const std::vector<std::string> reports = element_texts(dom, "<pre id=\"probe\">");
  // The frame page's pre starts out empty, so an empty text means that no report arrived.
  if (reports.empty() || reports[0].empty()) throw std::runtime_error("the probe said nothing");
  return parse(reports[0]);
}

}  // namespace tieba::testing
