/*
 * Builds two HTML pages by joining strings: a list with one numbered item per link, and a thread
 * of a single post with its pictures and date. Neither function escapes its arguments, so callers
 * pass text that is ready for the markup.
 */
#include "testing/forum_pages.h"

#include "walk/forum_site.h"

namespace tieba::testing {

std::string list_page(const std::vector<std::string>& thread_links) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>吧</title></head><body>\n"
      "<ul id=\"thread_list\" class=\"threadlist_bright j_threadlist_bright\">\n";
  int n = 0;
  for (const std::string& link : thread_links) {
    // Counts from 1 and serves as both the id in data-field and the number in the title, so a link
    // given twice still makes two distinct items.
    ++n;
    page += "<li class=\" j_thread_list clearfix\" data-field='{\"id\":" + std::to_string(n) +
            "}'>\n<div class=\"t_con cleafix\">\n"
            "<div class=\"threadlist_title pull_left j_th_tit \">\n"
            "    <a rel=\"noreferrer\" href=\"" +
            link + "\" title=\"互粉\" target=\"_blank\" class=\"j_th_tit \">互粉 " +
            std::to_string(n) +
            "</a>\n</div><div class=\"threadlist_author\">作者</div>\n</div>\n</li>\n";
  }
  return page + "</ul>\n</body></html>\n";
}

std::string thread_page(const std::string& date, const std::vector<std::string>& signatures) {
  // Built first because the pictures go inside the post's content, right after its text; with no
  // signatures the post is text alone.
  std::string pictures;
  for (const std::string& sig : signatures) {
    pictures += "<img class=\"BDE_Image\" src=\"" + std::string(pic_prefix) + sig +
                ".jpg\" size=\"52712\" width=\"560\" height=\"560\"><br>";
  }
  // The tail holds three spans of the same class, client, floor and date, so the date can be told
  // only by its place or its form.
  return "<html><head><meta charset=\"UTF-8\"></head><body>\n"
         "<div class=\"l_post j_l_post l_post_bright noborder \">\n"
         "<div class=\"d_post_content_main d_post_content_firstfloor\">\n"
         "<div class=\"p_content  \"><cc>\n"
         "<div id=\"post_content_131\" class=\"d_post_content j_d_post_content \" "
         "style=\"display:;\">            扫码进群" +
         pictures +
         "</div><br></cc></div>\n"
         "<div class=\"core_reply j_lzl_wrapper\"><div class=\"core_reply_tail clearfix\">\n"
         "<div class=\"post-tail-wrap\"><span class=\"tail-info\">来自Android客户端</span>"
         "<span class=\"tail-info\">1楼</span><span class=\"tail-info\">" +
         date + " 10:21</span></div>\n</div></div>\n</div>\n</div>\n</body></html>\n";
}

}  // namespace tieba::testing
