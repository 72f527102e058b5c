// JPEG through libjpeg(-turbo), straight to greyscale. The library reports
// errors by a callback that must not return; it longjmps back into
// read_jpeg, which holds no C++ objects, and the C++ side throws afterwards.
#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "screen/decoders.h"

namespace tieba {

namespace {

// Room for the coefficients of large progressive pictures, and no more.
constexpr long jpeg_memory_limit = 1L << 30;

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings that mean the library made up pixels for missing or damaged
// data; the others (odd markers, unknown JFIF versions) are harmless.
bool damaged_data(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
         code == JWRN_MUST_RESYNC;
}

void on_message(j_common_ptr cinfo, int level) {
  if (level < 0 && damaged_data(cinfo->err->msg_code)) on_error(cinfo);
}

// Returns false with errors->message set when the library gives up. The
// size is checked, and `out` allocated, between the header and the pixels;
// exceptions from those leave through this frame only, never through the
// library's.
bool read_jpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, std::string_view body,
               GreyImage* out) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = jpeg_memory_limit;
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(body.data()), body.size());
  jpeg_read_header(cinfo, TRUE);
  check_picture_size(cinfo->image_width, cinfo->image_height);
  cinfo->out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(cinfo);
  *out = white_grey(cinfo->output_width, cinfo->output_height);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = out->pixels.data() + std::size_t{cinfo->output_scanline} * out->width;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

class JpegReader {
 public:
  JpegReader() {
    cinfo_.err = jpeg_std_error(&errors_.mgr);
    errors_.mgr.error_exit = on_error;
    errors_.mgr.emit_message = on_message;
    errors_.message[0] = '\0';
  }
  ~JpegReader() { jpeg_destroy_decompress(&cinfo_); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  GreyImage read(std::string_view body) {
    GreyImage image;
    if (!read_jpeg(&cinfo_, &errors_, body, &image)) undecodable("JPEG", errors_.message);
    return image;
  }

 private:
  jpeg_decompress_struct cinfo_{};
  JpegErrors errors_{};
};

}  // namespace

GreyImage decode_jpeg(std::string_view body) { return JpegReader().read(body); }

}  // namespace tieba
