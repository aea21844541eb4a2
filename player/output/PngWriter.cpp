#include "player/output/PngWriter.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "player/output/OutputFiles.h"

namespace {

constexpr int kLevelKeepingTheFilterChoice = 6;

std::string CheckImage(const std::string& path, const RgbaImage& image, int maxSide) {
  if (image.width < 1 || image.height < 1 || image.width > maxSide || image.height > maxSide ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return "cannot write " + path + ": the image is empty or its size does not match its pixels";
  return {};
}

struct PngErrors {
  std::string message;
  int errorNumber = 0;  // errno when the failure came from writing
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  const int errorNumber = errno;
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  errors->message = message;
  errors->errorNumber = errorNumber;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The libpng part, apart so that no C++ object with a destructor lives in the
// frame that setjmp returns to.
bool EncodePng(std::FILE* file, const RgbaImage& image, int level, std::vector<png_bytep>& rows, PngErrors& errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngError, PngWarning);
  if (!png) {
    errors.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, level);
  // libpng tries five filters on every row and keeps the one that looks
  // smallest; on rendered frames the Sub filter alone writes files as small
  // or smaller in half the time or less. The levels chosen for size, 6 and
  // up, keep libpng's choice and so the bytes they wrote before.
  if (level < kLevelKeepingTheFilterChoice) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows are RGBA; the alpha byte is dropped
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePng(int fd, const std::string& name, const RgbaImage& image, int level) {
  if (std::string error = CheckImage(name, image, 1000000); !error.empty()) return error;
  std::FILE* file = fdopen(dup(fd), "wb");
  if (!file) return CannotWrite(name, errno);

  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.At(0, y));
  PngErrors errors;
  errno = 0;
  const bool encoded = EncodePng(file, image, level, rows, errors);
  const bool flushed = std::fflush(file) == 0;
  const int flushErrno = errno;
  std::fclose(file);
  if (!encoded && errors.errorNumber) return CannotWrite(name, errors.errorNumber);
  if (!encoded) return "cannot write " + name + ": " + errors.message;
  if (!flushed) return CannotWrite(name, flushErrno);
  return {};
}

std::string WritePng(const std::string& path, const RgbaImage& image, int level) {
  OutputFile output;
  std::string error;
  const int fd = output.Open(path, error);
  if (fd < 0) return error;
  if (std::string failed = WritePng(fd, path, image, level); !failed.empty()) return failed;
  return output.Commit(error) ? std::string() : error;
}
