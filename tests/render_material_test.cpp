// glTF metallic-roughness materials as the renderer shades them: a square
// facing the camera (and away from the key light, so the fill lights it),
// one material at a time, its centre pixel compared between materials that
// differ in one property.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "hy2/Hy2.h"
#include "player/output/PngWriter.h"
#include "player/scene/Scene.h"
#include "tests/player_support.h"
#include "tests/support/RenderRig.h"
#include "HyHostContext.h"

namespace {

// Renders one glTF square per material through the scene loader and the host's render context, and
// judges the shading by the picture's middle pixel. The fixture writes the geometry and three
// textures to a temporary directory for each test. `Centre` then writes the asset around a
// material, builds a new scene and host on the same device, draws one frame and returns the pixel.
// The tests compare such pixels by summed channels, with margins: a wide one where a property must
// show, a narrow one where it must not.
constexpr int kSize = 64;

// A 2 x 2 square in glTF's XY plane facing +Z, texture coordinates (0, 0)
// at its top left: 4 positions, 4 normals, 4 texture coordinates, 6 indices.
void WriteSquare(const std::string& path) {
  // Counter-clockwise from the bottom left as seen from +Z, so the triangles 0 1 2 and 0 2 3 both
  // show the camera their front.
  const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  // glTF's v runs downwards, so the bottom corners have v = 1 and the top ones 0; the tilted
  // normal map depends on this for its "up".
  const float uvs[] = {0, 1, 1, 1, 1, 0, 0, 0};
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  // The order and sizes must agree with the bufferViews and accessors in `Asset`: positions at
  // byte 0, normals at 48, texture coordinates at 96 and indices at 128, 48 + 48 + 32 + 12 = 140
  // bytes in all.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(positions), sizeof positions);
  out.write(reinterpret_cast<const char*>(normals), sizeof normals);
  out.write(reinterpret_cast<const char*>(uvs), sizeof uvs);
  out.write(reinterpret_cast<const char*>(indices), sizeof indices);
}

// A texture of one colour.
void WriteTexture(const std::string& path, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // One colour throughout makes the sample independent of filtering and of where on the square it
  // is taken.
  RgbaImage image;
  image.width = image.height = 4;
  for (int i = 0; i < 16; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
  ASSERT_EQ(WritePng(path, image), "");
}

// The asset: the square with the material given (JSON), and the textures
// it may name: 0 flat.png, 1 tilted.png, 2 black.png.
std::string Asset(const std::string& material) {
  // The material goes in whole as the single entry of "materials", so it must be a complete JSON
  // object; the primitive refers to it as material 0.
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3,
                                "material": 0}]}],
    "materials": [)" +
         material + R"(],
    "images": [{"uri": "flat.png"}, {"uri": "tilted.png"}, {"uri": "black.png"}],
    "textures": [{"source": 0}, {"source": 1}, {"source": 2}],
    "buffers": [{"uri": "square.bin", "byteLength": 140}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 96}, {"buffer": 0, "byteOffset": 96, "byteLength": 32},
                    {"buffer": 0, "byteOffset": 128, "byteLength": 12}],
    "accessors": [
      {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 4, "type": "VEC3",
       "min": [-1, -1, 0], "max": [1, 1, 0]},
      {"bufferView": 0, "byteOffset": 48, "componentType": 5126, "count": 4, "type": "VEC3"},
      {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
      {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}]})";
}

class RenderMaterial : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = rig.Start(kSize, kSize);
    ASSERT_TRUE(error.empty()) << error;
    // With no ground, a dropped or see-through square has just the sky behind it, which the alpha
    // test reads.
    rig.device->SetGround(Ground::None);
    WriteSquare(dir / "square.bin");
    WriteTexture(dir / "flat.png", 128, 128, 255);    // the normal as it is
    // A channel c decodes to 2c / 255 - 1: here about (0, 0.96, 0.25), steeply towards the top,
    // against about (0, 0, 1) for the flat map.
    WriteTexture(dir / "tilted.png", 128, 250, 160);  // the normal leaning towards the top, to the light
    WriteTexture(dir / "black.png", 0, 0, 0);
  }

  // The square's centre with this material, seen head on from 3 units away.
  Rgb Centre(const std::string& material) {
    { std::ofstream(dir / "square.gltf") << Asset(material); }
    // The device points at the models of the scene from the previous call, which the next line
    // destroys, so it must let go of them first.
    rig.device->SetModels(nullptr);
    scene = std::make_unique<Scene>();
    context = std::make_unique<HyHostContext>();
    context->RenderContext().SetDevice(rig.device.get());
    context->RenderContext().SetViewRect({0.0f, 0.0f, kSize, kSize});
    // This text goes to the loader directly and is not written to disk; the scene.json path passed
    // with it places the scene in the directory that holds square.gltf.
    const std::string text =
        R"({"objects": [{"name": "Cam", "class": "camera", "position": [0, 0, 3], "look_at": [0, 0, 0]},
                                             {"name": "M", "model": "square.gltf"}]})";
    // A gtest ASSERT needs a function returning void, so a failed load is recorded here and the
    // call still goes on to return a pixel.
    std::string error;
    EXPECT_TRUE(LoadSceneText(dir / "scene.json", text, *context, *scene, error)) << error;
    rig.device->SetModels(&scene->models);
    context->RenderContext().SetActiveCamera(scene->activeCamera);
    context->RenderContext().Render(context->Scene());
    return PixelAt(rig.device->ReadPixels(), kSize / 2, kSize / 2);
  }

  // Members are destroyed in reverse order: the host goes before the scene and the device it was
  // given, and the directory goes last.
  TempDir dir;
  RenderRig rig;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<HyHostContext> context;
};

int Brightness(const Rgb& p) { return p.r + p.g + p.b; }
// Summed per channel, so it sees a change of hue that `Brightness` misses: (100, 50, 40) and (90,
// 60, 40) both add up to 190 but differ by 20.
int Difference(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The baseline the other materials repeat with one change, so its factors must be edited together
// with theirs. Metalness and roughness are spelt out because glTF defaults both to 1.
const char* const kPlain = R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                                     "roughnessFactor": 0.5}})";

TEST_F(RenderMaterial, EachPropertyChangesThePicture) {
  const Rgb plain = Centre(kPlain);
  // On a nearly black baseline, the cases that darken the square could not move it by the margin
  // below.
  ASSERT_GT(Brightness(plain), 60);  // the fill lights it
  const struct {
    const char* name;
    const char* material;
  } cases[] = {
      {"base colour factor", R"({"pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.3, 0.8, 1], "metallicFactor": 0,
                                                           "roughnessFactor": 0.5}})"},
      {"base colour texture", R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                                            "roughnessFactor": 0.5, "baseColorTexture": {"index": 2}}})"},
      {"metallic", R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 1,
                                                 "roughnessFactor": 0.5}})"},
      {"normal map", R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                                   "roughnessFactor": 0.5}, "normalTexture": {"index": 1}})"},
      {"occlusion", R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                                  "roughnessFactor": 0.5}, "occlusionTexture": {"index": 2}})"},
      {"emissive", R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                                 "roughnessFactor": 0.5}, "emissiveFactor": [0.2, 0.9, 0.2]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb changed = Centre(c.material);
    // An EXPECT, so one failing property does not hide the rest; the trace names the case.
    EXPECT_GT(Difference(changed, plain), 24)
        << changed.r << "," << changed.g << "," << changed.b << " vs " << plain.r << "," << plain.g << "," << plain.b;
  }
}

TEST_F(RenderMaterial, TheMetallicRoughnessTextureScalesTheFactors) {
  // Metalness 1 times the texture's blue 0: not a metal after all.
  const Rgb metal = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 1,
                                "roughnessFactor": 0.5}})");
  const Rgb textured = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 1,
                                   "roughnessFactor": 0.5, "metallicRoughnessTexture": {"index": 2}}})");
  // If the texture were ignored, both materials would be the same and the difference 0.
  EXPECT_GT(Difference(metal, textured), 24);
  // Close rather than equal: the texture's green 0 also takes the roughness from 0.5 to 0, while
  // the plain material keeps 0.5.
  EXPECT_LE(Difference(textured, Centre(kPlain)), 12);
}

TEST_F(RenderMaterial, NormalMapsLeanTheSurfaceTheWayTheyPoint) {
  // A flat map changes nothing; one leaning towards the texture's top (the
  // world's up here, where the key light is) brightens the square.
  const Rgb plain = Centre(kPlain);
  const Rgb flat = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                               "roughnessFactor": 0.5}, "normalTexture": {"index": 0}})");
  // Some slack is needed, as 128 decodes to about 0.004 and not exactly 0.
  EXPECT_LE(Difference(flat, plain), 6);
  const Rgb up = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                             "roughnessFactor": 0.5}, "normalTexture": {"index": 1}})");
  // Checks the direction and not just a change: a map read with its green upside down would lean
  // away from the light.
  EXPECT_GT(Brightness(up), Brightness(plain) + 40);
}

TEST_F(RenderMaterial, EmissionAndOcclusionGoTheirWays) {
  const Rgb plain = Centre(kPlain);
  const Rgb glowing = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                  "roughnessFactor": 0.5}, "emissiveFactor": [1, 1, 1]})");
  EXPECT_GT(Brightness(glowing), Brightness(plain) + 150);
  const Rgb occluded = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 1], "metallicFactor": 0,
                                   "roughnessFactor": 0.5}, "occlusionTexture": {"index": 2}})");
  // glTF reads occlusion from the red channel, where 0 means fully occluded. `Brightness` pins the
  // sign, which the `Difference` in the first test leaves open.
  EXPECT_LT(Brightness(occluded), Brightness(plain) - 40);
}

TEST_F(RenderMaterial, AlphaModesDecideHowTheSquareCovers) {
  // Base alpha 0.3 over the sky: opaque ignores it, a mask at 0.5 drops the
  // square, blending mixes it with the sky.
  const Rgb sky = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 0.3]},
                              "alphaMode": "MASK", "alphaCutoff": 0.5})");
  const Rgb opaque = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 0.3], "metallicFactor": 0,
                                 "roughnessFactor": 0.5}})");
  const Rgb blended = Centre(R"({"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.3, 0.2, 0.3], "metallicFactor": 0,
                                  "roughnessFactor": 0.5}, "alphaMode": "BLEND"})");
  // Guards the blend check below: had the mask kept the square, sky and opaque would be alike and
  // an unblended square would pass.
  EXPECT_GT(sky.b, sky.r);  // the sky, not the reddish square
  EXPECT_GT(opaque.r, opaque.b + 30);
  // Without an alphaMode glTF means OPAQUE, so alpha 0.3 must look like the baseline's alpha 1.
  EXPECT_LE(Difference(opaque, Centre(kPlain)), 3);
  for (int k = 0; k < 3; ++k) {
    const int s = (&sky.r)[k], o = (&opaque.r)[k], b = (&blended.r)[k];
    // The mix is checked on the picture's final values: opaque 200 over sky 100 should give 0.3 *
    // 200 + 0.7 * 100 = 130, within 12.
    EXPECT_NEAR(b, 0.3 * o + 0.7 * s, 12) << "channel " << k;
  }
}

}  // namespace
