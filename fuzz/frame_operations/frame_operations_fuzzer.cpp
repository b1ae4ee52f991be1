// SPDX-License-Identifier: BSD-3-Clause
// The frame operations on small frames with a caller's rectangles, field indexes and buffer sizes
// taken from the input: whatever the values, nothing outside a frame or a buffer is touched (the
// sanitizers watch every access).
#include <cstdint>
#include <cstring>
#include <vector>

#include "../fuzz_input.h"
#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using namespace VF::VideoFrameManipulators;

// The input, with the rectangles the operations take.
class Input : public FuzzInput {
public:
    using FuzzInput::FuzzInput;
    zel::Rect Rectangle() {
        const int left = Take<std::int32_t>(), top = Take<std::int32_t>();
        const int width = Take<std::int32_t>(), height = Take<std::int32_t>();
        return zel::Rect(left, top, width, height);
    }
};

const zel::PixelFormat kFormats[] = {
    zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_VUYA_4444_15u,
    zel::kPixelFormat_ARGB_4444_8u, zel::kPixelFormat_UYVY_422_8u,   zel::kPixelFormat_RGB_444_10u,
    zel::kPixelFormat_V210_422_10u, zel::kPixelFormat_NTSCDV25,
};
constexpr int kFormatCount = int(sizeof kFormats / sizeof kFormats[0]);

// The number must be 0 or 1; MakeFrame passes a single bit. The spaces are built on the first call
// and shared afterwards.
const zel::ColorSpace& ColorSpaceNumber(int number) {
    static const zel::ColorSpace spaces[] = {zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full"),
                                             zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full")};
    return spaces[number];
}

// Can return a null frame, which Run checks for. The field and alpha types are read only when a
// frame was made, so a failure also shifts the meaning of the bytes that follow.
Frame MakeFrame(Input& in) {
    const zel::PixelFormat format = kFormats[in.Small(kFormatCount)];
    const int width = 1 + in.Small(20), height = 1 + in.Small(9);
    const std::uint8_t traitBits = in.Take<std::uint8_t>();
    VF::FrameTraits traits;
    // Bits 0 and 2 are inverted, so an exhausted input, which reads as zeros, yields a writable
    // frame with 2D access and alpha.
    traits.offers2DPixelMemoryAccess = (traitBits & 1) == 0;
    traits.readOnly = (traitBits & 2) != 0;
    traits.hasAlpha = (traitBits & 4) == 0;
    // Moves bit 7 down to bit 4, so the padding is either 0 or 16 bytes: 0x80 >> 3 = 0x10.
    traits.rowPaddingBytes = (traitBits >> 3) & 0x10;
    Frame frame;
    VF::CreateVideoFrameWithTraits(frame, format, width, height, zel::PixelAspectRatio(),
                                   ColorSpaceNumber((traitBits >> 5) & 1), traits);
    if (frame) {
        frame->SetFieldType(in.Small(5) - 1);
        frame->SetAlphaType(in.Small(4));
    }
    return frame;
}

void Run(Input& in) {
    const int operation = in.Small(12);
    Frame first = MakeFrame(in);
    Frame second = MakeFrame(in);
    if (!first || !second) return;
    const zel::RenderQuality quality = in.Small(6);
    const zel::ColorManagementSettings settings;
    switch (operation) {
        case 0: {
            const zel::Rect from = in.Rectangle(), to = in.Rectangle();
            CopyRect(first, from, second, to, quality, in.Take<std::int32_t>(), settings);
            return;
        }
        case 1:
            CopyField(first, second, in.Take<std::int32_t>(), quality);
            return;
        case 2:
            DeinterlaceVideoFrame(first, in.Take<std::int32_t>());
            return;
        case 3:
            VerticalConvolve(first, second);
            return;
        case 4: {
            zel::Rect bounds;
            CalculateAlphaBounds(first, bounds);
            return;
        }
        case 5:
        case 6: {
            // Signed and odd sizes matter, large ones only cost time: a scale into a buffer of a
            // billion pixels is work, not a fault.
            const int width = in.Take<std::int16_t>() % 512, height = in.Take<std::int16_t>() % 512;
            const int rowBytes = in.Take<std::int16_t>();
            // The caller's promise: the buffer covers height x row bytes.
            const std::size_t bytes =
                height > 0 && rowBytes > 0 ? std::size_t(height) * std::size_t(rowBytes) : std::size_t(1);
            std::vector<std::uint8_t> buffer(bytes);
            if (operation == 5)
                LoadExternal(first, buffer.data(), width, height, rowBytes);
            else
                StoreExternal(first, buffer.data(), width, height, rowBytes);
            return;
        }
        case 7:
            CopyFrameWithFields(first, second, quality, in.Small(5) - 1, settings);
            return;
        case 8:
            SwapFields(first, second);
            return;
        case 9:
            MergePulldownFrames(first, second);
            return;
        case 10:
            InterpFieldToFrame(first, second, in.Take<std::int32_t>());
            return;
        default:
            InvertAlpha(first), OpaqueAlpha(first);
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the empty sink is installed before the first
    // input and contract reports print nothing.
    static const bool quiet = [] {
        zel::SetContractSink([](const zel::ContractReport&) {});
        return true;
    }();
    (void)quiet;
    Input in(data, size);
    // Only the library's own exception type is absorbed. Any other one leaves this function and
    // shows up as a crash.
    try {
        Run(in);
    } catch (const zel::zel_exception&) {
        // Frames without a needed accessor throw by design.
    }
    return 0;
}
