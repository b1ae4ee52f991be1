#include "png/PNGChunks.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "png/Latin1.h"

namespace VF::png {

namespace {

// float bits of 5670 / 2834 pixels per metre (144 over 72 dpi): files that mean 2:1.
constexpr std::uint32_t kTwoToOneRatioBits = 0x40000B90;

// PNG four-byte unsigned integers stop at 2^31 - 1 (ISO/IEC 15948 7.1).
constexpr png_uint_32 kLargestPNGInteger = 0x7FFFFFFF;

}  // namespace

// A pixel's width over its height is y pixels per unit over x pixels per unit (ISO/IEC 15948
// 11.3.5.3): a 10:11 pixel is narrower than it is tall, so more of them fit along x.
void SetPixelAspectRatio(png_structp png, png_infop info, const zel::PixelAspectRatio& ratio) {
    if (ratio.numerator <= 0 || ratio.denominator <= 0) return;
    png_set_pHYs(png, info, png_uint_32(ratio.denominator), png_uint_32(ratio.numerator), PNG_RESOLUTION_UNKNOWN);
}

zel::PixelAspectRatio GetPixelAspectRatio(png_structp png, png_infop info) {
    const float yOverX = png_get_pixel_aspect_ratio(png, info);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &yOverX, sizeof bits);
    if (bits == kTwoToOneRatioBits) return zel::PixelAspectRatio(2, 1);
    if (yOverX == 0.0f) return zel::PixelAspectRatio(1, 1);  // no pHYs, or a zero in it
    png_uint_32 x = 1, y = 1;
    png_get_pHYs(png, info, &x, &y, nullptr);
    if (x > kLargestPNGInteger || y > kLargestPNGInteger) return zel::PixelAspectRatio(1, 1);
    return zel::PixelAspectRatio(int(y), int(x));
}

void SetCreator(png_structp png, png_infop info, const std::string& creator) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = const_cast<png_charp>("Creator");
    text.text = const_cast<png_charp>(creator.c_str());
    text.text_length = creator.size();
    png_set_text(png, info, &text, 1);
}

zel::ColorSpace GetColorSpace(png_structp png, png_infop info) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_valid(png, info, PNG_INFO_iCCP) ||
        !png_get_iCCP(png, info, &name, &compression, &profile, &length) || !profile || length == 0) {
        return zel::WorkingSpace::OR709();
    }
    zel::ColorSpace colorSpace =
        zel::ColorSpace::ICC(profile, length, name && *name ? Latin1ToUTF8(name) : "PNG ICC profile");
    if (!colorSpace.iccProfile) throw std::bad_alloc();  // an ICC colour space without its profile
    return colorSpace;
}

}  // namespace VF::png
