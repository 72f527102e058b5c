// The forum site the walk reads, and how it presents itself there.
#pragma once

namespace tieba {

// List and thread addresses begin with it; no trailing slash.
inline constexpr char tieba_base[] = "https://tieba.baidu.com";
// Picture links of an opening post: this, a signature, ".jpg".
inline constexpr char pic_prefix[] = "http://tiebapic.baidu.com/forum/w%3D580/sign=";
// Sent as User-Agent with every list and thread page.
inline constexpr char user_agent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/81.0.4044.113 Safari/537.36";

}  // namespace tieba
