/*
 * Encodes RGBA images as a PNG through libpng or, one frame at a time, as a GIF through giflib.
 * Both encoders write to a duplicate of an open descriptor, so they can close their copy while the
 * original stays usable, for OutputFile's Commit among others. GifWriter keeps its progress in
 * State: Open writes the header, AddFrame appends a frame, Finish closes the GIF and commits it. A
 * step that fails inside giflib closes the GIF and discards the output, and the writer then counts
 * as not open. Results are strings, empty on success.
 */
#include "player/ImageOutput.h"

#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "player/OutputFiles.h"

namespace {

// Each side is widened to size_t before multiplying, because the byte count of a picture near the
// PNG limit of 1000000 a side does not fit an int.
std::string CheckImage(const std::string& path, const RgbaImage& image, int maxSide) {
  if (image.width < 1 || image.height < 1 || image.width > maxSide || image.height > maxSide ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return "cannot write " + path + ": the image is empty or its size does not match its pixels";
  return {};
}

// --- PNG ---

struct PngErrors {
  std::string message;
  int error_number = 0;  // errno when the failure came from writing
};

// libpng requires that its error handler never returns, so this jumps back to the setjmp in
// EncodePng. errno is copied first, because assigning the message may allocate and change it.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  const int error_number = errno;
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  errors->message = message;
  errors->error_number = error_number;
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// The libpng part, apart so that no C++ object with a destructor lives in the
// frame that setjmp returns to.
bool EncodePng(std::FILE* file, const RgbaImage& image, std::vector<png_bytep>& rows, PngErrors& errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngError, PngWarning);
  if (!png) {
    errors.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // After an error control comes back here with setjmp returning non-zero. Both pointers were set
  // before setjmp and are not changed after it, so they still hold their values for the cleanup,
  // which also accepts a null info.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows are RGBA; the alpha byte is dropped
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// --- GIF palette ---

constexpr int kCubeLevels = 6;  // 0, 51, ..., 255 on each channel
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;
constexpr int kGreys = 256 - kCubeSize;

// The middle of the k-th of 40 equal steps: 3 for k = 0 and 252 for k = 39. Pure black and white
// are left to the cube, which has them already.
int GreyValue(int k) { return static_cast<int>(std::lround((k + 0.5) * 255.0 / kGreys)); }

// The caller frees the map with GifFreeMapObject.
ColorMapObject* MakePalette() {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < kCubeSize; ++i) {
    // The index is a three-digit number in base 6, red first: entry 100 has digits 2, 4, 4 and so
    // the colour (102, 204, 204). PaletteIndex builds cube indices the same way, so the two must
    // change together.
    map->Colors[i].Red = static_cast<GifByteType>(i / 36 * 51);
    map->Colors[i].Green = static_cast<GifByteType>(i / 6 % 6 * 51);
    map->Colors[i].Blue = static_cast<GifByteType>(i % 6 * 51);
  }
  for (int k = 0; k < kGreys; ++k) {
    const auto v = static_cast<GifByteType>(GreyValue(k));
    map->Colors[kCubeSize + k] = {v, v, v};
  }
  return map;
}

// The palette entry nearest to the colour: the nearest cube corner, or the
// nearest grey when that is closer (greys are common in our pictures).
GifByteType PaletteIndex(int r, int g, int b) {
  // Rounds to the nearest multiple of 51: 25 gives level 0, 26 gives level 1.
  const int qr = (r + 25) / 51, qg = (g + 25) / 51, qb = (b + 25) / 51;
  auto sq = [](int d) { return d * d; };
  const int cubeError = sq(r - qr * 51) + sq(g - qg * 51) + sq(b - qb * 51);
  const int mean = (r + g + b) / 3;
  const int k = std::clamp(mean * kGreys / 256, 0, kGreys - 1);
  const int grey = GreyValue(k);
  const int greyError = sq(r - grey) + sq(g - grey) + sq(b - grey);
  // For (100, 100, 100) the cube offers 102 with error 12 and grey 15 offers 99 with error 3, so
  // the result is 216 + 15 = 231. A tie goes to the cube.
  if (greyError < cubeError) return static_cast<GifByteType>(kCubeSize + k);
  return static_cast<GifByteType>(qr * 36 + qg * 6 + qb);
}

}  // namespace

std::string WritePng(int fd, const std::string& name, const RgbaImage& image) {
  if (std::string error = CheckImage(name, image, 1000000); !error.empty()) return error;
  std::FILE* file = fdopen(dup(fd), "wb");
  if (!file) return CannotWrite(name, errno);

  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  // libpng takes non-const rows but does not change them when writing.
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.At(0, y));
  PngErrors errors;
  // Cleared so that a libpng error unrelated to writing does not pick up an old errno and get
  // reported as a write failure.
  errno = 0;
  const bool encoded = EncodePng(file, image, rows, errors);
  // Pushes out the last buffered bytes while a failure can still be reported; errno is saved
  // before fclose can overwrite it.
  const bool flushed = std::fflush(file) == 0;
  const int flushErrno = errno;
  std::fclose(file);
  // An errno from the encoder says more than libpng's own text, so it is preferred when there is
  // one.
  if (!encoded && errors.error_number) return CannotWrite(name, errors.error_number);
  if (!encoded) return "cannot write " + name + ": " + errors.message;
  if (!flushed) return CannotWrite(name, flushErrno);
  return {};
}

std::string WritePng(const std::string& path, const RgbaImage& image) {
  OutputFile output;
  std::string error;
  const int fd = output.Open(path, error);
  if (fd < 0) return error;
  // Returning here skips Commit, so an incomplete picture is not put in place.
  if (std::string failed = WritePng(fd, path, image); !failed.empty()) return failed;
  return output.Commit(error) ? std::string() : error;
}

struct GifWriter::State {
  std::string path;
  OutputFile temp;
  GifFileType* gif = nullptr;
  int width = 0, height = 0;
  int delay = 0;  // hundredths of a second
  std::vector<GifByteType> row;

  // Ends the GIF after an error and builds the message. errno is read first, since closing and
  // discarding can change it; it is used only for giflib's write and close errors. A code without
  // a text, such as the 0 AddFrame passes for a wrong size, adds no parenthesis.
  std::string Fail(const char* what, int code) {
    const int error_number = errno;
    if (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL || code == E_GIF_ERR_CLOSE_FAILED) {
      Close();
      temp.Discard();
      return CannotWrite(path, error_number);
    }
    std::string error = "cannot write " + path + ": " + what;
    if (const char* text = GifErrorString(code)) error += std::string(" (") + text + ")";
    Close();
    temp.Discard();
    return error;
  }
  // Can be called repeatedly, as the pointer is cleared. The result of closing is ignored because
  // the file is being given up.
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

std::string GifWriter::Open(const std::string& path, int width, int height, float frameDelayMs) {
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
  // Milliseconds become hundredths, rounded: 33.3 gives 3, while 5 rounds to 1 and is raised to 2.
  // A NaN or infinite delay becomes 2.
  const float hundredths = std::isfinite(frameDelayMs) ? frameDelayMs / 10.0f : 2.0f;
  s.delay = static_cast<int>(std::clamp(std::lround(hundredths), 2L, 65535L));
  s.row.resize(static_cast<std::size_t>(width));

  // Selects GIF89a, which the extensions below need; it must come before the screen descriptor,
  // which writes the version.
  EGifSetGifVersion(s.gif, true);
  ColorMapObject* palette = MakePalette();
  if (!palette) return s.Fail("out of memory", D_GIF_ERR_NOT_ENOUGH_MEM);
  const int put = EGifPutScreenDesc(s.gif, width, height, 8, 0, palette);
  // giflib has made its own copy of the palette, so ours is freed whether or not the call
  // succeeded.
  GifFreeMapObject(palette);
  if (put != GIF_OK) return s.Fail("cannot write the header", s.gif->Error);

  // Loop forever.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(s.gif, sizeof kApplication, kApplication) != GIF_OK ||
      EGifPutExtensionBlock(s.gif, sizeof kLoop, kLoop) != GIF_OK || EGifPutExtensionTrailer(s.gif) != GIF_OK)
    return s.Fail("cannot write the header", s.gif->Error);
  return {};
}

std::string GifWriter::AddFrame(const RgbaImage& image) {
  if (!IsOpen()) return "the GIF is not open";
  State& s = *state_;
  if (image.width != s.width || image.height != s.height ||
      image.pixels.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4)
    return s.Fail("a frame's size differs from the first frame's", 0);

  GraphicsControlBlock control{};
  // Every frame covers the whole canvas and has no transparent colour, so nothing of the previous
  // frame needs clearing.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = s.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(s.gif, 0, 0, s.width, s.height, false, nullptr) != GIF_OK)
    return s.Fail("cannot write a frame", s.gif->Error);
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* p = image.At(0, y);
    for (int x = 0; x < s.width; ++x, p += 4) s.row[static_cast<std::size_t>(x)] = PaletteIndex(p[0], p[1], p[2]);
    if (EGifPutLine(s.gif, s.row.data(), s.width) != GIF_OK) return s.Fail("cannot write a frame", s.gif->Error);
  }
  return {};
}

std::string GifWriter::Finish() {
  if (!IsOpen()) return "the GIF is not open";
  State& s = *state_;
  int code = 0;
  const int closed = EGifCloseFile(s.gif, &code);
  // Cleared before the result is checked, so that Fail does not close the GIF a second time.
  s.gif = nullptr;
  if (closed != GIF_OK) return s.Fail("cannot finish the file", code);
  std::string error;
  return s.temp.Commit(error) ? std::string() : error;
}
