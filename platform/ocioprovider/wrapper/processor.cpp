// SPDX-License-Identifier: BSD-3-Clause
#include "processor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ociowrapper {
namespace {

// ---------------------------------------------------------------------------------------------
// Pixel layouts the backend reads and writes: interleaved RGB with a fourth component, 8-bit,
// 15u (white at 32768) or float, B G R A or A R G B in memory.
enum class Depth { k8u, k15u, k32f };

// bytesPerPixel covers four components in each layout, so a quarter of it is the size of one
// component. Convert uses that quarter as the alignment it demands of pointers and row strides.
struct Layout {
    Depth depth;
    bool argb;
    int bytesPerPixel;
};

// Fills layout only when it returns true; on false the caller's value is left as it was. Convert
// runs it on both formats before it reads any buffer.
bool LayoutOf(const zel::PixelFormat& format, Layout& layout) {
    namespace pp = zel::pixelprops;
    const std::uint32_t p = format.properties;
    // These two values stand for no particular layout, so they are turned away before their bits
    // are read as fields.
    if (p == zel::kPixelFormatProperties_Any || p == zel::kPixelFormatProperties_Invalid) return false;
    if ((p & pp::kYUV) || pp::Interleave(p) != pp::kInterleaved || pp::Kind(p) != pp::kKindUncompressed ||
        (p & pp::kComponentsMask) != 0)
        return false;
    // Padding is accepted like alpha and treated the same from here on: it is read, carried
    // through the scratch block and written back.
    if (pp::Fourth(p) != pp::kFourthAlpha && pp::Fourth(p) != pp::kFourthPadding) return false;
    switch (pp::Depth(p)) {
        case pp::kDepth8:
            layout = {Depth::k8u, (p & pp::kARGB) != 0, 4};
            return true;
        case pp::kDepth15u:
            layout = {Depth::k15u, (p & pp::kARGB) != 0, 8};
            return true;
        case pp::kDepth32f:
            layout = {Depth::k32f, (p & pp::kARGB) != 0, 16};
            return true;
        default:
            return false;
    }
}

// Clamps to [0, high]; NaN, which fails every comparison, becomes 0 (casting it is undefined).
inline float Clamp(float v, float high) { return v > 0.0f ? (v < high ? v : high) : 0.0f; }

// Maps one stored component to a float in which white is 1.0, and back. UnpackRow and PackRow are
// written once against this pair, so a new depth needs a specialisation here as well as a case in
// LayoutOf, UnpackerFor and PackerFor.
template <class T>
struct Sample;
template <>
struct Sample<std::uint8_t> {
    static float Read(std::uint8_t v) { return v * (1.0f / 255.0f); }
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The
    // top is 255.5, which truncates to 255 and so stays in range.
    static std::uint8_t Write(float v) { return static_cast<std::uint8_t>(Clamp(v, 1.0f) * 255.0f + 0.5f); }
};
template <>
struct Sample<std::uint16_t> {
    static float Read(std::uint16_t v) { return v * (1.0f / 32768.0f); }
    static std::uint16_t Write(float v) {
        // The limit is the largest 16-bit value, not white, so values above 1.0 survive up to
        // about 1.99997. 1.0 gives 32768, and the top, 65535.5, still truncates to 65535.
        return static_cast<std::uint16_t>(Clamp(v, 65535.0f / 32768.0f) * 32768.0f + 0.5f);
    }
};
template <>
struct Sample<float> {
    static float Read(float v) { return v; }
    // Float output is not clamped: negative values, values above white and NaN are stored as they
    // come.
    static float Write(float v) { return v; }
};

// Unpacks one row into R G B A floats.
template <class T, bool kARGB>
void UnpackRow(const std::uint8_t* row, int width, float* rgba) {
    // This cast needs a row aligned for T. Convert checks both the base pointer and the stride, so
    // each row it passes meets that.
    const T* s = reinterpret_cast<const T*>(row);
    for (int x = 0; x < width; ++x, s += 4, rgba += 4) {
        // kARGB is a template argument, so the order is fixed for each instantiation rather than
        // chosen per pixel.
        if (kARGB) {
            rgba[0] = Sample<T>::Read(s[1]);
            rgba[1] = Sample<T>::Read(s[2]);
            rgba[2] = Sample<T>::Read(s[3]);
            rgba[3] = Sample<T>::Read(s[0]);
        } else {
            rgba[0] = Sample<T>::Read(s[2]);
            rgba[1] = Sample<T>::Read(s[1]);
            rgba[2] = Sample<T>::Read(s[0]);
            rgba[3] = Sample<T>::Read(s[3]);
        }
    }
}

// The mirror of UnpackRow: it takes R G B A floats and must place them at the same indices
// UnpackRow reads, or channels would swap on the way through.
template <class T, bool kARGB>
void PackRow(const float* rgba, int width, std::uint8_t* row) {
    T* d = reinterpret_cast<T*>(row);
    for (int x = 0; x < width; ++x, d += 4, rgba += 4) {
        if (kARGB) {
            d[0] = Sample<T>::Write(rgba[3]);
            d[1] = Sample<T>::Write(rgba[0]);
            d[2] = Sample<T>::Write(rgba[1]);
            d[3] = Sample<T>::Write(rgba[2]);
        } else {
            d[0] = Sample<T>::Write(rgba[2]);
            d[1] = Sample<T>::Write(rgba[1]);
            d[2] = Sample<T>::Write(rgba[0]);
            d[3] = Sample<T>::Write(rgba[3]);
        }
    }
}

using UnpackFn = void (*)(const std::uint8_t*, int, float*);
using PackFn = void (*)(const float*, int, std::uint8_t*);

// Picks the row function once per Convert call, which keeps depth and component order out of the
// row loops.
UnpackFn UnpackerFor(const Layout& l) {
    switch (l.depth) {
        case Depth::k8u:
            return l.argb ? UnpackRow<std::uint8_t, true> : UnpackRow<std::uint8_t, false>;
        case Depth::k15u:
            return l.argb ? UnpackRow<std::uint16_t, true> : UnpackRow<std::uint16_t, false>;
        case Depth::k32f:
            return l.argb ? UnpackRow<float, true> : UnpackRow<float, false>;
    }
    return nullptr;
}
PackFn PackerFor(const Layout& l) {
    switch (l.depth) {
        case Depth::k8u:
            return l.argb ? PackRow<std::uint8_t, true> : PackRow<std::uint8_t, false>;
        case Depth::k15u:
            return l.argb ? PackRow<std::uint16_t, true> : PackRow<std::uint16_t, false>;
        case Depth::k32f:
            return l.argb ? PackRow<float, true> : PackRow<float, false>;
    }
    return nullptr;
}

constexpr std::int64_t kScratchFloats = 1 << 18;  // 1 MiB of scratch per call

}  // namespace

int BackendProcessor::Convert(const void* source, int sourceRowBytes, const zel::PixelFormat& sourceFormat,
                              void* destination, int destinationRowBytes, const zel::PixelFormat& destinationFormat,
                              int width, int height) const {
    // Null pointers are refused even for an empty image, because this test comes before the one
    // for zero width or height.
    if (!source || !destination || width < 0 || height < 0) return ocioprovider::kOCIOErrorBadArgument;
    Layout in{}, out{};
    if (!LayoutOf(sourceFormat, in) || !LayoutOf(destinationFormat, out))
        return ocioprovider::kOCIOErrorUnsupportedFormat;
    // An empty image succeeds once its formats are accepted; its strides and alignment are not
    // looked at.
    if (width == 0 || height == 0) return 0;
    // Widened first, since width times 16 can pass the range of int: 200,000,000 float pixels need
    // 3,200,000,000 bytes.
    const std::int64_t inRow = std::int64_t(width) * in.bytesPerPixel;
    const std::int64_t outRow = std::int64_t(width) * out.bytesPerPixel;
    // Both row sizes are positive here, so a negative stride (a bottom-up image) fails this test
    // too.
    if (sourceRowBytes < inRow || destinationRowBytes < outRow) return ocioprovider::kOCIOErrorBadArgument;
    const int inAlign = in.bytesPerPixel / 4, outAlign = out.bytesPerPixel / 4;
    if (reinterpret_cast<std::uintptr_t>(source) % inAlign || sourceRowBytes % inAlign ||
        reinterpret_cast<std::uintptr_t>(destination) % outAlign || destinationRowBytes % outAlign)
        return ocioprovider::kOCIOErrorBadArgument;

    // Rows are converted in blocks through a float scratch block, so overlapping buffers are
    // safe exactly when every destination row lies on its own source row.
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    // The end is that of the last row's pixels, without its padding. Ten 8-bit pixels in 64-byte
    // rows, three rows high, end at 2 * 64 + 40 = 168.
    const std::uint8_t* srcEnd = src + std::int64_t(sourceRowBytes) * (height - 1) + inRow;
    const std::uint8_t* dstEnd = dst + std::int64_t(destinationRowBytes) * (height - 1) + outRow;
    const bool overlap = src < dstEnd && dst < srcEnd;
    if (overlap && !(src == dst && sourceRowBytes == destinationRowBytes && in.bytesPerPixel == out.bytesPerPixel))
        return ocioprovider::kOCIOErrorBadArgument;
    // Tested after the arguments, so a bad call is reported as such even when there is no
    // processor.
    if (!processor_) return status_;

    const UnpackFn unpack = UnpackerFor(in);
    const PackFn pack = PackerFor(out);
    // A row takes width * 4 floats: at width 1920 that is 7680, so 262144 / 7680 gives 34 rows a
    // block. Above 65536 pixels the division gives 0, and max raises it to one row, with a scratch
    // block larger than kScratchFloats.
    const int blockRows = std::max(1, std::min(height, int(kScratchFloats / (std::int64_t(width) * 4))));
    std::vector<float> scratch;
    try {
        // Allocated inside the try, so running out of memory comes back as an error code instead
        // of an exception.
        scratch.resize(std::size_t(width) * 4 * blockRows);
        for (int y0 = 0; y0 < height; y0 += blockRows) {
            // The last block may be shorter: 1080 rows in blocks of 34 leave 26.
            const int rows = std::min(blockRows, height - y0);
            for (int r = 0; r < rows; ++r)
                unpack(src + std::int64_t(sourceRowBytes) * (y0 + r), width, &scratch[std::size_t(r) * width * 4]);
            // Alpha is set aside by the R G B view: the processor sees colour only.
            OCIO::PackedImageDesc image(scratch.data(), width, rows, OCIO::CHANNEL_ORDERING_RGB, OCIO::BIT_DEPTH_F32,
                                        sizeof(float), 4 * sizeof(float), std::ptrdiff_t(width) * 4 * sizeof(float));
            // Works in place: the image is a view of scratch, and the packing loop below reads the
            // result from there.
            processor_->apply(image);
            for (int r = 0; r < rows; ++r)
                pack(&scratch[std::size_t(r) * width * 4], width, dst + std::int64_t(destinationRowBytes) * (y0 + r));
        }
    } catch (const std::exception&) {
        // Blocks finished before the exception have already been written to the destination.
        return ocioprovider::kOCIOErrorNoTransform;
    }
    return 0;
}

// Runs the processor directly on the caller's float pixels, with no scratch block or change of
// depth, so the result replaces the input.
int BackendProcessor::ApplyToBGRA(float* pixels, int width, int height, std::ptrdiff_t rowBytes) const {
    if (!pixels || width < 0 || height < 0) return ocioprovider::kOCIOErrorBadArgument;
    if (width == 0 || height == 0) return 0;
    // A pixel is four floats, 16 bytes. Padding after a row is allowed as long as the stride stays
    // a multiple of 4.
    if (rowBytes < std::ptrdiff_t(width) * 16 || rowBytes % 4 || reinterpret_cast<std::uintptr_t>(pixels) % 4)
        return ocioprovider::kOCIOErrorBadArgument;
    if (!processor_) return status_;
    try {
        // The B G R view leaves alpha out of the processor's reach.
        OCIO::PackedImageDesc image(pixels, width, height, OCIO::CHANNEL_ORDERING_BGR, OCIO::BIT_DEPTH_F32,
                                    sizeof(float), 4 * sizeof(float), rowBytes);
        processor_->apply(image);
    } catch (const std::exception&) {
        return ocioprovider::kOCIOErrorNoTransform;
    }
    return 0;
}

}  // namespace ociowrapper
