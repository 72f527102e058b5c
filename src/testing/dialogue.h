// The program's fixed console texts, as tests expect them.
#pragma once

#include <filesystem>
#include <string>

#include "control/settings.h"

namespace tieba::testing {

inline const std::string kBanner =
    "\n#################################\n软件问题反馈QQ：" + std::string(support_qq) + "\n\n";
inline const std::string kAskName = "输入贴吧名，不带吧字（如：微信公众号互粉）：";
inline const std::string kAskCount = "输入采集多少页帖子，推荐2-5：";
inline const std::string kBlocked =
    "\n!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"
    "触发人机验证或者IP被封禁！，采集下一个贴吧请等待几分钟或者切换自己IP地址！\n"
    "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n\n";
inline const std::string kClosing =
    "等待5秒继续采集下一个贴吧！\n"
    "已经完成一个贴吧的微信群二维码采集！\n"
    "采集的二维码请在软件运行目录下的文件夹查看！\n";
inline const std::string kEmptyAnswer = "认真一点，把这两个数填一下！\n";
inline const std::string kNotWhole = "页数要填整数，请重新输入！\n";

// The closing lines followed by the walk's summary line, whose folder is
// written with `separator`: the system's own unless a test of the Windows
// build on Linux says `\`.
std::string closing(int threads, int recent, int pictures, int failed, int codes,
                    const std::string& time1 = "2026-12-18",
                    char separator = char(std::filesystem::path::preferred_separator));

}  // namespace tieba::testing
