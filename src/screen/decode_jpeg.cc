// JPEG through libjpeg(-turbo), straight to greyscale and scaled down by the
// library's DCT scaling to at most max_raster_pixels. The library reports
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

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void fail_with(j_common_ptr cinfo, const char* message) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  std::longjmp(errors->jump, 1);
}

void on_error(j_common_ptr cinfo) {
  // Without a backing store, the library's memory bound ends here.
  const int code = cinfo->err->msg_code;
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
    fail_with(cinfo, "解码所需内存过多");
  }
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

// Blocks of the scan just begun, over all its components.
long long blocks_in_scan(const jpeg_decompress_struct& cinfo) {
  long long blocks = 0;
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info& component = *cinfo.cur_comp_info[i];
    blocks += static_cast<long long>(component.width_in_blocks) * component.height_in_blocks;
  }
  return blocks;
}

// The scans begun so far, and the blocks they cover.
struct ScanCounter {
  jpeg_progress_mgr mgr;
  int scans = 0;
  long long blocks = 0;
};

// Called by the library before each slice of input it reads; counts each
// scan as it begins.
void on_progress(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* counter = reinterpret_cast<ScanCounter*>(common->progress);
  if (cinfo->input_scan_number == counter->scans) return;
  counter->scans = cinfo->input_scan_number;
  counter->blocks += blocks_in_scan(*cinfo);
  if (counter->scans > max_jpeg_scans) fail_with(common, "扫描段过多，文件已损坏");
  if (counter->blocks > max_jpeg_scan_blocks) fail_with(common, "扫描段的解码量过大");
}

// The largest n/8 scale, n from 8 down to 1, whose output stays within
// max_raster_pixels; the output dimensions are set for it.
void scale_to_bound(jpeg_decompress_struct* cinfo) {
  cinfo->scale_denom = 8;
  for (unsigned n = 8; n >= 1; --n) {
    cinfo->scale_num = n;
    jpeg_calc_output_dimensions(cinfo);
    const long long pixels = static_cast<long long>(cinfo->output_width) * cinfo->output_height;
    if (pixels <= max_raster_pixels) return;
  }
}

// Returns false with errors->message set when the library gives up. The
// size is checked, and `out` allocated, between the header and the pixels;
// exceptions from those leave through this frame only, never through the
// library's.
bool read_jpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, ScanCounter* counter,
               std::string_view body, GreyImage* out) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = max_jpeg_memory;
  cinfo->progress = &counter->mgr;
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(body.data()), body.size());
  jpeg_read_header(cinfo, TRUE);
  check_picture_size(cinfo->image_width, cinfo->image_height);
  cinfo->out_color_space = JCS_GRAYSCALE;
  scale_to_bound(cinfo);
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
    counter_.mgr.progress_monitor = on_progress;
  }
  ~JpegReader() { jpeg_destroy_decompress(&cinfo_); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  GreyImage read(std::string_view body) {
    GreyImage image;
    if (!read_jpeg(&cinfo_, &errors_, &counter_, body, &image)) {
      undecodable("JPEG", errors_.message);
    }
    return image;
  }

 private:
  jpeg_decompress_struct cinfo_{};
  JpegErrors errors_{};
  ScanCounter counter_{};
};

}  // namespace

GreyImage decode_jpeg(std::string_view body) { return JpegReader().read(body); }

}  // namespace tieba
