/*
 * Compresses a byte string in a single zlib pass and returns the finished gzip stream.
 */
#include "testing/gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace tieba::testing {

std::string gzip(std::string_view bytes) {
  z_stream z{};
  constexpr int kGzipWindow = 15 + 16;  // 16 asks zlib for the gzip wrapper
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives the largest size this stream's settings can need, so one deflate call with
  // Z_FINISH can end it; the surplus is cut off afterwards.
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = bytes.size();
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = out.size();
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace tieba::testing
