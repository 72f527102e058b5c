// Character sets through iconv, which stops at the first sequence it cannot
// convert.
#include <iconv.h>

#include <cerrno>

#include "platform/charset_decoder.h"

namespace tieba {
namespace {

class IconvDecoder : public CharsetDecoder {
 public:
  explicit IconvDecoder(iconv_t cd) : cd_(cd) {}
  ~IconvDecoder() override { iconv_close(cd_); }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  std::size_t convert_prefix(std::string_view in, std::string& out) override {
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t used = out.size();
    // The room offered grows with what converts, so that a stop after a few
    // bytes costs a few bytes.
    for (std::size_t room = 64;; room *= 2) {
      out.resize(used + room);
      char* dst = out.data() + used;
      std::size_t dst_left = room;
      std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      used = out.size() - dst_left;
      if (rc == static_cast<std::size_t>(-1) && errno == E2BIG) continue;
      // Done, or EILSEQ / EINVAL with `src` at the sequence that stopped it
      // (which may be the end: a stateful converter can take a shift byte
      // and only then find that nothing valid follows).
      out.resize(used);
      return in.size() - src_left;
    }
  }

  void reset() override { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

}  // namespace

std::unique_ptr<CharsetDecoder> CharsetDecoder::open(const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<IconvDecoder>(cd);
}

}  // namespace tieba
