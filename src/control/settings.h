// Values built into the program.
#pragma once

namespace tieba {

#ifndef TIEBA_SUPPORT_QQ
#define TIEBA_SUPPORT_QQ "00000"
#endif
#ifndef TIEBA_NOTICE_URL
#define TIEBA_NOTICE_URL "https://tieba-cai.invalid/yy/larkspur.txt"
#endif

inline constexpr char support_qq[] = TIEBA_SUPPORT_QQ;
inline constexpr char notice_url[] = TIEBA_NOTICE_URL;
inline constexpr char tieba_base[] = "https://tieba.baidu.com";
// The %3D is an escaped equals sign within the path; a picture's own part follows the prefix
// directly.
inline constexpr char pic_prefix[] = "http://tiebapic.baidu.com/forum/w%3D580/sign=";
inline constexpr char invite_prefix[] = "https://weixin.qq.com/g/";
// Must stay digit groups joined by dots: check_notice calls value() on the parsed result, which
// throws if parsing fails.
inline constexpr char version[] = "1.0";
inline constexpr char user_agent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/81.0.4044.113 Safari/537.36";

}  // namespace tieba
