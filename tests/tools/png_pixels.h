// SPDX-License-Identifier: BSD-3-Clause
// The pixels of a PNG file as libpng itself reads them (not through the library under test): 8-bit
// R G B A, top row first.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_pixels {

struct RGBA {
    std::uint8_t r, g, b, a;
};

struct Picture {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<RGBA> pixels;
    const RGBA& At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

inline Picture Read(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(std::size_t(image.width) * image.height);
    picture.ok = png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return picture;
}

}  // namespace png_pixels
