// The pictures a run writes, read back as a viewer reads them: a GIF frame
// looks like the PNG of the same frame, and the GIF plays at scene time.
#include <gif_lib.h>
#include <png.h>

#include <array>

#include "player/Image.h"
#include "tests/player_support.h"

namespace {

using Mean = std::array<double, 3>;

Mean MeanColour(const RgbaImage& image) {
  Mean sum{};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) sum[c] += image.pixels[i + c];
  const double count = static_cast<double>(image.pixels.size() / 4);
  for (double& s : sum) s /= count;
  return sum;
}

RgbaImage ReadPng(const std::string& path) {
  RgbaImage image;
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) {
    ADD_FAILURE() << path << ": " << read.message;
    return image;
  }
  read.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(read.width);
  image.height = static_cast<int>(read.height);
  image.pixels.resize(PNG_IMAGE_SIZE(read));
  if (!png_image_finish_read(&read, nullptr, image.pixels.data(), 0, nullptr)) ADD_FAILURE() << read.message;
  return image;
}

// A GIF as a viewer shows it: every frame drawn over the last (frames here
// are opaque and cover the screen), in its own colour map or the global one,
// with its delay in hundredths of a second.
struct GifFrames {
  std::vector<RgbaImage> frames;
  std::vector<int> delays;
};

GifFrames ReadGif(const std::string& path) {
  GifFrames gif;
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (!file) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return gif;
  }
  if (DGifSlurp(file) != GIF_OK) ADD_FAILURE() << path << ": " << GifErrorString(file->Error);
  for (int f = 0; f < file->ImageCount; ++f) {
    const SavedImage& saved = file->SavedImages[f];
    const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : file->SColorMap;
    EXPECT_TRUE(map) << "frame " << f << " has no colour map";
    EXPECT_EQ(saved.ImageDesc.Width * saved.ImageDesc.Height, file->SWidth * file->SHeight);
    if (!map) break;
    RgbaImage image{file->SWidth, file->SHeight, {}};
    for (int i = 0; i < image.width * image.height; ++i) {
      const GifColorType c = map->Colors[saved.RasterBits[i] % map->ColorCount];
      image.pixels.insert(image.pixels.end(), {c.Red, c.Green, c.Blue, 255});
    }
    gif.frames.push_back(std::move(image));
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(file, f, &control);
    gif.delays.push_back(control.DelayTime);
  }
  DGifCloseFile(file, &error);
  return gif;
}

// fx.json tints its camera red (the filter's default, added) from frame 0 and
// blends blue over it (Hard Light) from frame 50: colours a fixed palette
// loses, the red to grey and the blue towards teal.
TEST(PlayerPictures, GifFramesKeepTheColoursOfThePngFrames) {
  TempDir dir;
  const std::string out = dir / "frames", gif = dir / "run.gif";
  const HyplayResult result =
      RunHyplay({"run", ExamplePath("fx.json"), "--frames", "51", "--out", out, "--png-every", "50", "--gif", gif},
                dir, true);
  ASSERT_EQ(result.status, 0) << result.err;
  const GifFrames frames = ReadGif(gif);
  ASSERT_EQ(frames.frames.size(), 2u);  // frames 0 and 50
  const int shown[] = {0, 50};
  for (std::size_t i = 0; i < 2; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", shown[i]);
    const Mean want = MeanColour(ReadPng(out + name));
    const Mean got = MeanColour(frames.frames[i]);
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(got[c], want[c], 3.0) << "frame " << shown[i] << ", channel " << "RGB"[c];
  }
}

}  // namespace
