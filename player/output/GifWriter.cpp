#include "player/output/GifWriter.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "player/output/OutputFiles.h"
#include "player/output/PaletteDither.h"

namespace {

// The quantiser's objects and giflib's palettes, each freed by its own function.
struct Free {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
  void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;
using GifPalette = Owned<ColorMapObject>;

// 1 (best) to 10 (fastest). At 8 a palette costs two thirds of the time of
// the default 4 and looks the same: colours are chosen from 7 bits a channel,
// so one may be a level off.
constexpr int kQuantiserSpeed = 8;
// A GIF's running time is kept below this (a billion hours), so that its
// hundredths of a second fit a long.
constexpr double kLongestGifMs = 3.6e18;

// Reduces an opaque RGBA picture to the 256 colours that suit it best, dithered,
// into frame: one palette index a pixel and the palette (a power of two
// entries, as GIF stores it). False when the quantiser fails.
bool Quantise(const std::vector<std::uint8_t>& rgba, int width, int height, GifFrame& frame) {
  const Owned<liq_attr> attr(liq_attr_create());
  if (!attr) return false;
  liq_set_speed(attr.get(), kQuantiserSpeed);
  const Owned<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  if (!image) return false;
  liq_result* quantised = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK) return false;
  const Owned<liq_result> result(quantised);
  const liq_palette* colours = liq_get_palette(result.get());
  if (colours->count < 1) return false;
  frame.palette.clear();
  for (unsigned i = 0; i < colours->count; ++i)
    frame.palette.push_back({colours->entries[i].r, colours->entries[i].g, colours->entries[i].b});
  // The pixels are dithered onto the palette here rather than by the
  // quantiser: its mapping was 90 % of a frame's time, four times ours.
  frame.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  DitherToPalette(rgba.data(), width, height, frame.palette, frame.indices.data());
  // A GIF's palette holds a power of two colours, 2 at least; the ones added are never used.
  frame.palette.resize(std::size_t{1} << GifBitSize(std::max(2, static_cast<int>(frame.palette.size()))));
  return true;
}

}  // namespace

struct GifWriter::State {
  std::string path;
  OutputFile temp;
  GifFileType* gif = nullptr;
  int width = 0, height = 0;
  double shownMs = 0.0;  // the frames' delays so far, as asked
  long written = 0;      // and as written, in hundredths of a second

  std::string Fail(const char* what, int code) {
    const int errorNumber = errno;
    if (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL || code == E_GIF_ERR_CLOSE_FAILED) {
      Close();
      temp.Discard();
      return CannotWrite(path, errorNumber);
    }
    std::string error = "cannot write " + path + ": " + what;
    if (const char* text = GifErrorString(code)) error += std::string(" (") + text + ")";
    Close();
    temp.Discard();
    return error;
  }
  void Close() {
    if (gif) EGifCloseFile(gif, nullptr);
    gif = nullptr;
  }
};

GifWriter::GifWriter() = default;

GifWriter::~GifWriter() {
  if (state_) {
    state_->Close();
    state_->temp.Discard();
  }
}

bool GifWriter::IsOpen() const { return state_ && state_->gif; }

std::string GifWriter::Open(const std::string& path, int width, int height) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  if (width < 1 || height < 1 || width > 65535 || height > 65535)
    return "cannot write " + path + ": a GIF is 1 to 65535 pixels a side";
  std::string error;
  const int fd = s.temp.Open(path, error);
  if (fd < 0) return error;
  int code = 0;
  s.gif = EGifOpenFileHandle(dup(fd), &code);  // EGifCloseFile closes the copy
  if (!s.gif) return s.Fail("cannot start the GIF", code);
  s.width = width;
  s.height = height;

  // No global palette: every frame brings its own.
  EGifSetGifVersion(s.gif, true);
  if (EGifPutScreenDesc(s.gif, width, height, 8, 0, nullptr) != GIF_OK)
    return s.Fail("cannot write the header", s.gif->Error);

  // Loop forever.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(s.gif, sizeof kApplication, kApplication) != GIF_OK ||
      EGifPutExtensionBlock(s.gif, sizeof kLoop, kLoop) != GIF_OK || EGifPutExtensionTrailer(s.gif) != GIF_OK)
    return s.Fail("cannot write the header", s.gif->Error);
  return {};
}

GifFrame QuantiseGifFrame(const RgbaImage& image) {
  GifFrame frame;
  frame.width = image.width;
  frame.height = image.height;
  if (image.width < 1 || image.height < 1 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return frame;
  // The quantiser would keep a translucent pixel's alpha; frames are opaque.
  // One copy a thread, used again for every frame it quantises.
  thread_local std::vector<std::uint8_t> opaque;
  opaque.resize(image.pixels.size());
  for (std::size_t i = 0; i < opaque.size(); i += 4) {
    std::copy_n(image.pixels.data() + i, 3, opaque.data() + i);
    opaque[i + 3] = 255;
  }
  frame.quantised = Quantise(opaque, image.width, image.height, frame);
  return frame;
}

std::string GifWriter::AddFrame(const RgbaImage& image, double delayMs) {
  if (!IsOpen()) return "the GIF is not open";
  if (image.width != state_->width || image.height != state_->height ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return state_->Fail("a frame's size differs from the first frame's", 0);
  return AddFrame(QuantiseGifFrame(image), delayMs);
}

std::string GifWriter::AddFrame(const GifFrame& frame, double delayMs) {
  if (!IsOpen()) return "the GIF is not open";
  State& s = *state_;
  if (frame.width != s.width || frame.height != s.height)
    return s.Fail("a frame's size differs from the first frame's", 0);
  if (!frame.quantised) return s.Fail("cannot reduce a frame to 256 colours", 0);
  GifPalette palette(GifMakeMapObject(static_cast<int>(frame.palette.size()), nullptr));
  if (!palette) return s.Fail("out of memory", E_GIF_ERR_NOT_ENOUGH_MEM);
  for (int i = 0; i < palette->ColorCount; ++i) {
    const auto& c = frame.palette[static_cast<std::size_t>(i)];
    palette->Colors[i] = {c[0], c[1], c[2]};
  }

  // The rounding of the delays so far is carried into this one, so the GIF
  // keeps to the time asked for (as far as 2 to 65535 hundredths allow).
  if (delayMs > 0) s.shownMs = std::min(s.shownMs + delayMs, kLongestGifMs);
  const long delay = std::clamp(std::lround(s.shownMs / 10.0) - s.written, 2L, 65535L);
  s.written += delay;

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(delay);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(s.gif, 0, 0, s.width, s.height, false, palette.get()) != GIF_OK ||
      EGifPutLine(s.gif, const_cast<GifByteType*>(frame.indices.data()), static_cast<int>(frame.indices.size())) !=
          GIF_OK)
    return s.Fail("cannot write a frame", s.gif->Error);
  return {};
}

std::string GifWriter::Finish() {
  if (!IsOpen()) return "the GIF is not open";
  State& s = *state_;
  int code = 0;
  const int closed = EGifCloseFile(s.gif, &code);
  s.gif = nullptr;
  if (closed != GIF_OK) return s.Fail("cannot finish the file", code);
  std::string error;
  return s.temp.Commit(error) ? std::string() : error;
}
