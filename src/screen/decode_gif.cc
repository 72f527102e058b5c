// GIF through giflib: the first frame, on white, cut to the logical screen,
// line by line into a ShrinkingRaster. The raster is the frame's part of
// the screen, never the screen itself, which costs nothing however large
// its header says it is.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/decoders.h"

namespace tieba {

namespace {

struct Source {
  std::string_view body;
  std::size_t at = 0;
};

int read_source(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(wanted, source->body.size() - source->at);
  std::memcpy(buffer, source->body.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void fail(int error) {
  const char* text = GifErrorString(error);
  undecodable("GIF", text ? text : "未知错误");
}

void check(GifFileType* gif, int status) {
  if (status == GIF_ERROR) fail(gif->Error);
}

// Transparent index of a graphic control block, if this extension is one.
void read_extension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  check(gif, DGifGetExtension(gif, &code, &block));
  if (code == GRAPHICS_EXT_FUNC_CODE && block) {
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      transparent = control.TransparentColor;
    }
  }
  while (block) check(gif, DGifGetExtensionNext(gif, &block));
}

class Frame {
 public:
  Frame(GifFileType* gif, int transparent) : gif_(gif), transparent_(transparent) {
    const GifImageDesc& desc = gif->Image;
    colours_ = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // Every line of the frame is decoded, the screen's or not.
    check_decoded_size(desc.Width, desc.Height);
  }

  // The frame's pixels that fall on the screen, on white.
  GreyImage draw() {
    const GifImageDesc& desc = gif_->Image;
    const int width = std::min(desc.Width, gif_->SWidth - desc.Left);
    const int height = std::min(desc.Height, gif_->SHeight - desc.Top);
    if (width <= 0 || height <= 0) undecodable("GIF", "图像在画布之外");
    ShrinkingRaster visible(width, height);
    std::vector<GifPixelType> line(desc.Width);
    std::vector<std::uint8_t> grey(width);
    for (int row : row_order(desc.Height, desc.Interlace)) {
      check(gif_, DGifGetLine(gif_, line.data(), desc.Width));
      if (row >= height) continue;
      for (int x = 0; x < width; ++x) {
        grey[x] = line[x] == transparent_ ? 255 : grey_of_index(line[x]);
      }
      visible.add(row, grey.data(), width);
    }
    return visible.finish();
  }

 private:
  static std::vector<int> row_order(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
      for (int y = 0; y < height; ++y) rows.push_back(y);
      return rows;
    }
    static constexpr int first[] = {0, 4, 2, 1};
    static constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = first[pass]; y < height; y += step[pass]) rows.push_back(y);
    }
    return rows;
  }

  std::uint8_t grey_of_index(GifPixelType index) const {
    if (!colours_) return index;
    if (index >= colours_->ColorCount) return 0;
    const GifColorType& c = colours_->Colors[index];
    return grey_of(c.Red, c.Green, c.Blue);
  }

  GifFileType* gif_;
  int transparent_;
  const ColorMapObject* colours_ = nullptr;
};

}  // namespace

GreyImage decode_gif(std::string_view body) {
  Source source{body};
  int error = 0;
  GifFile gif(DGifOpen(&source, read_source, &error));
  if (!gif) fail(error);
  check_picture_size(gif->SWidth, gif->SHeight);
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    check(gif.get(), DGifGetRecordType(gif.get(), &type));
    if (type == EXTENSION_RECORD_TYPE) read_extension(gif.get(), transparent);
    if (type == TERMINATE_RECORD_TYPE) undecodable("GIF", "文件里没有图像");
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    check(gif.get(), DGifGetImageDesc(gif.get()));
    return Frame(gif.get(), transparent).draw();
  }
}

}  // namespace tieba
