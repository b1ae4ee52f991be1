// SPDX-License-Identifier: BSD-3-Clause
// Arbitrary bytes into VF::DecompressPNG, as it is and with the options that read 16-bit files into
// float frames and the colour chunks (a frame, an empty reference or VF::PNGException), and
// VF::GetPNGText (text within its bound, or none): never a crash, a hang, an access outside the
// input or the frame, or a leak. Small frames it gives make a round trip through the parallel
// encoder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VF/PNG.h"
#include "png_checksums.h"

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

// The options' frames: 8-bit files as above, 16-bit ones float, and a report that agrees.
void CheckOptionsFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame, const VF::PNGDecodeReport& report) {
    if (report.bitDepth != 16) {
        CheckFrame(frame);
        return;
    }
    const zel::Rect bounds = frame->GetBounds();
    if (frame->GetPixelType() != zel::kPixelFormat_BGRA_4444_32f || bounds.width <= 0 || bounds.height <= 0 ||
        std::uint64_t(bounds.width) * std::uint64_t(bounds.height) > kFuzzPixelBound) {
        std::abort();
    }
    // Codes / 65535 lie in [0, 1].
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const auto* base = static_cast<const std::uint8_t*>(memory->GetBaseAddress());
    for (int line = 0; line < bounds.height; ++line) {
        const auto* row = reinterpret_cast<const float*>(base + std::ptrdiff_t(line) * pixels2D->GetRowBytes());
        for (int i = 0; i < 4 * bounds.width; ++i)
            if (!(row[i] >= 0.0f && row[i] <= 1.0f)) std::abort();
    }
    if (report.colorSource == VF::PNGColorSource::kCICP && !report.codePoints) std::abort();
}

// Small frames go through the parallel encoder (bands of three rows on two threads) and back: the
// same pixels, or the encoder or its stream is wrong. Only what libpng's own path encodes counts:
// both refuse a frame whose samples cannot be had (its copy into 8-bit A R G B converts between
// two ICC colour spaces the colour engine cannot open), and that is agreement.
void CheckParallelRoundTrip(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    constexpr std::uint64_t kRoundTripPixels = std::uint64_t(1) << 16;
    const zel::Rect bounds = frame->GetBounds();
    if (std::uint64_t(bounds.width) * std::uint64_t(bounds.height) > kRoundTripPixels) return;
    VF::PNGEncodeOptions options;
    options.parallelDeflate = true;
    options.deflateBandRows = 3;
    options.deflateThreads = 2;
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(frame, options);
    if (!png) {
        if (VF::CompressPNG(frame, VF::PNGEncodeOptions())) std::abort();
        return;
    }
    const zel::InterfaceRef<zel::IVideoFrame> back = VF::DecompressPNG(png);
    if (back.empty() || back->GetBounds().width != bounds.width || back->GetBounds().height != bounds.height)
        std::abort();
    const auto rows = [](const zel::InterfaceRef<zel::IVideoFrame>& f, int line) {
        return static_cast<const std::uint8_t*>(f.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress()) +
               std::ptrdiff_t(line) * f.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    };
    for (int line = 0; line < bounds.height; ++line)
        if (std::memcmp(rows(frame, line), rows(back, line), std::size_t(bounds.width) * 4) != 0) std::abort();
}

// The caller's buffer itself, not a copy into a larger block: a read past its end is caught.
void Decode(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<zel::RecycledMemory> input = zel::RecycledMemory::Create(0);
    if (!input) return;
    input->AttachToExternalBuffer(nullptr, const_cast<std::uint8_t*>(data), size);
    try {
        const zel::InterfaceRef<zel::IVideoFrame> frame = VF::DecompressPNG(input);
        if (!frame.empty()) {
            CheckFrame(frame);
            CheckParallelRoundTrip(frame);
        }
    } catch (const VF::PNGException&) {
        // The documented outcome for chunks before the image data that cannot be read.
    }
    VF::PNGDecodeOptions options;
    options.samples = VF::PNGDecodedSamples::kFileDepth;
    options.colorSpaceChunks = true;
    try {
        VF::PNGDecodeReport report;
        const zel::InterfaceRef<zel::IVideoFrame> frame = VF::DecompressPNG(input, options, &report);
        if (!frame.empty()) CheckOptionsFrame(frame, report);
    } catch (const VF::PNGException&) {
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
