// PNG and GIF output: what is written reads back as the picture, and a write
// that cannot complete says so and leaves nothing behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/output/GifWriter.h"
#include "player/output/PngWriter.h"

namespace {

namespace fs = std::filesystem;

class RenderImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("render_image_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Files in the directory, temporary ones included.
  int FileCount() const {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
    return n;
  }

  fs::path dir;
};

// A 7 x 5 picture with a different colour in every pixel: 35 colours, which
// a GIF's 256 keep (within the quantiser's one level: it reads 7 bits a channel).
RgbaImage TestPicture() {
  RgbaImage image;
  image.width = 7;
  image.height = 5;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels.insert(image.pixels.end(),
                          {static_cast<std::uint8_t>(37 * x + 11), static_cast<std::uint8_t>(53 * y + 5),
                           static_cast<std::uint8_t>(200 - 29 * x), 255});
  return image;
}

TEST_F(RenderImage, PngReadsBackAsThePicture) {
  const RgbaImage picture = TestPicture();
  const std::string path = (dir / "frame.png").string();
  ASSERT_EQ(WritePng(path, picture), "");

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str())) << read.message;
  EXPECT_EQ(read.width, 7u);
  EXPECT_EQ(read.height, 5u);
  EXPECT_EQ(read.format & PNG_FORMAT_FLAG_ALPHA, 0u);  // frames are opaque: RGB
  read.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
  EXPECT_EQ(pixels, picture.pixels);  // row 0 at the top, as given
  EXPECT_EQ(FileCount(), 1);          // no temporary left beside it

  // The new file gets the ordinary mode of a new file (not a private one).
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST_F(RenderImage, GifReadsBackFrameByFrame) {
  RgbaImage first = TestPicture();
  RgbaImage second = first;
  for (std::size_t i = 0; i < second.pixels.size(); i += 4) second.pixels[i] = 255 - second.pixels[i];
  // A translucent pixel is shown opaque, as in the PNG.
  first.pixels[3] = 128;

  const std::string path = (dir / "run.gif").string();
  GifWriter gif;
  ASSERT_EQ(gif.Open(path, 7, 5), "");
  ASSERT_EQ(gif.AddFrame(first, 40.0), "");
  ASSERT_EQ(gif.AddFrame(second, 40.0), "");
  EXPECT_FALSE(fs::exists(path));  // appears only when finished
  ASSERT_EQ(gif.Finish(), "");

  int error = 0;
  GifFileType* read = DGifOpenFileName(path.c_str(), &error);
  ASSERT_NE(read, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(read), GIF_OK);
  ASSERT_EQ(read->ImageCount, 2);
  EXPECT_EQ(read->SWidth, 7);
  EXPECT_EQ(read->SHeight, 5);
  const RgbaImage* frames[] = {&first, &second};
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(read, f, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 4);  // 40 ms in hundredths of a second
    const SavedImage& image = read->SavedImages[f];
    ASSERT_NE(image.ImageDesc.ColorMap, nullptr);  // a palette of its own
    for (int i = 0; i < 7 * 5; ++i) {
      const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[i]];
      const std::uint8_t* want = frames[f]->pixels.data() + std::ptrdiff_t{4} * i;
      EXPECT_NEAR(c.Red, want[0], 1) << "pixel " << i;
      EXPECT_NEAR(c.Green, want[1], 1) << "pixel " << i;
      EXPECT_NEAR(c.Blue, want[2], 1) << "pixel " << i;
    }
  }
  // Loops forever: the application extension block "NETSCAPE2.0" with a loop count of 0.
  // giflib files the extensions before the first image with that image.
  bool loops = false;
  const SavedImage& opening = read->SavedImages[0];
  for (int i = 0; i + 1 < opening.ExtensionBlockCount; ++i) {
    const ExtensionBlock& b = opening.ExtensionBlocks[i];
    if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
        std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0") {
      const ExtensionBlock& data = opening.ExtensionBlocks[i + 1];
      loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  EXPECT_TRUE(loops);
  DGifCloseFile(read, &error);
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(RenderImage, FailedWritesSayWhyAndLeaveNothing) {
  const RgbaImage picture = TestPicture();
  const std::string missing = (dir / "no such dir" / "frame.png").string();
  const std::string error = WritePng(missing, picture);
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

  GifWriter gif;
  const std::string gifError = gif.Open((dir / "no such dir" / "run.gif").string(), 7, 5);
  EXPECT_NE(gifError.find("run.gif"), std::string::npos) << gifError;
  EXPECT_FALSE(gif.IsOpen());

  // A picture whose pixels do not match its size is refused, not read past its end.
  RgbaImage broken = picture;
  broken.pixels.resize(10);
  EXPECT_NE(WritePng((dir / "broken.png").string(), broken), "");

  // A frame of another size ends the GIF: no file, no temporary.
  const std::string path = (dir / "sizes.gif").string();
  ASSERT_EQ(gif.Open(path, 7, 5), "");
  ASSERT_EQ(gif.AddFrame(picture, 20.0), "");
  RgbaImage bigger = picture;
  bigger.width = 8;
  EXPECT_NE(gif.AddFrame(bigger, 20.0), "");
  EXPECT_NE(gif.Finish(), "");

  // A GIF dropped before Finish leaves nothing either, and an existing file
  // of that name is kept as it was.
  const std::string kept = (dir / "kept.gif").string();
  std::ofstream(kept) << "old";
  {
    GifWriter dropped;
    ASSERT_EQ(dropped.Open(kept, 7, 5), "");
    ASSERT_EQ(dropped.AddFrame(picture, 20.0), "");
  }
  std::ifstream in(kept);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
  EXPECT_EQ(FileCount(), 1);  // kept.gif only
}

}  // namespace
