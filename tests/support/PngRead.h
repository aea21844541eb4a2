// Reads a PNG the player wrote, as RGBA; an unreadable file fails the test
// and gives an empty image.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "player/output/Image.h"

inline RgbaImage ReadPng(const std::string& path) {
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
