// SPDX-License-Identifier: BSD-3-Clause
// Arbitrary bytes into VF::DecompressPNG (a frame, an empty reference or VF::PNGException) and
// VF::GetPNGText (text within its bound, or none): never a crash, a hang, an access outside the
// input or the frame, or a leak.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "VF/PNG.h"

namespace {

// A header can ask for a frame of the full default bound (1 GiB) in a few bytes; inputs that do
// would spend the fuzzer's time clearing memory, not parsing. The bound itself has its tests.
const std::uint64_t kFuzzPixelBound = (VF::SetMaxDecodedPNGPixels(std::uint64_t(1) << 22), std::uint64_t(1) << 22);

// A frame the decoder hands out is 8-bit BGRA or BGRX, and BGRX rows carry an opaque fourth byte.
void CheckFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelFormat format = frame->GetPixelType();
    if (bounds.width <= 0 || bounds.height <= 0 ||
        std::uint64_t(bounds.width) * std::uint64_t(bounds.height) > kFuzzPixelBound) {
        std::abort();
    }
    if (format == zel::kPixelFormat_BGRA_4444_8u) return;
    if (format != zel::kPixelFormat_BGRX_4444_8u) std::abort();
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const auto* base = static_cast<const std::uint8_t*>(memory->GetBaseAddress());
    for (int line = 0; line < bounds.height; ++line) {
        const std::uint8_t* row = base + std::ptrdiff_t(line) * pixels2D->GetRowBytes();
        for (int x = 0; x < bounds.width; ++x) {
            if (row[4 * x + 3] != 255) std::abort();
        }
    }
}

// A mutated chunk almost always fails its checksum, and libpng stops at the first critical one;
// with the checksums made right again the mutation reaches the chunk's parser.
std::vector<std::uint8_t> WithChecksumsMended(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t offset = 8; offset + 12 <= size;) {
        const std::uint8_t* p = &bytes[offset];
        const std::size_t length = std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
        if (length > size - offset - 12) break;
        const uLong crc = crc32(crc32(0, nullptr, 0), p + 4, uInt(length + 4));
        for (int i = 0; i < 4; ++i) bytes[offset + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        offset += 12 + length;
    }
    return bytes;
}

// The caller's buffer itself, not a copy into a larger block: a read past its end is caught.
void Decode(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<zel::RecycledMemory> input = zel::RecycledMemory::Create(0);
    if (!input) return;
    input->AttachToExternalBuffer(nullptr, const_cast<std::uint8_t*>(data), size);
    try {
        const zel::InterfaceRef<zel::IVideoFrame> frame = VF::DecompressPNG(input);
        if (!frame.empty()) CheckFrame(frame);
    } catch (const VF::PNGException&) {
        // The documented outcome for chunks before the image data that cannot be read.
    }
    // Each byte of cut text becomes at most three in UTF-8 (U+FFFD for an ill-formed one).
    std::string text;
    if (VF::GetPNGText(input, "Creator", text) && text.size() > 3 * VF::kMaxPNGTextBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Decode(data, size);
    const std::vector<std::uint8_t> mended = WithChecksumsMended(data, size);
    Decode(mended.data(), mended.size());
    return 0;
}
