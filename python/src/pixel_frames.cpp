// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_frames.h"

#include <string>
#include <vector>

#include "failure.h"

namespace csc_python {

namespace {

// Needs both interfaces, one for the base address and one for the row stride. On false, pixels is
// left as it was, so callers must test the result before using it.
bool Pixels(const Frame& frame, FramePixels& pixels) {
    if (frame.empty()) return false;
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto rows = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || rows.empty() || !memory->GetBaseAddress()) return false;
    pixels.base = static_cast<char*>(memory->GetBaseAddress());
    pixels.rowBytes = rows->GetRowBytes();
    return true;
}

// One memory line of 8-bit B G R A (or B G R X) as working pixels: codes as fractions of 255.
void LoadCodes(const unsigned char* line, int width, float* bgra) {
    // The samples keep their order, since memory is already B G R A: code 255 becomes 1.0 and code
    // 51 becomes 0.2.
    for (int i = 0; i < 4 * width; ++i) bgra[i] = float(line[i]) / 255.0f;
}

}  // namespace

Frame NewWorkingFrame(int width, int height, const zel::ColorSpace& colorSpace) {
    Frame frame;
    const int created = VF::CreateVideoFrame(frame, kWorkingFormat, width, height, zel::PixelAspectRatio(1, 1),
                                             colorSpace, false, false);
    FramePixels pixels;
    // A frame that was created but has no addressable pixels is refused too. created is 0 then, so
    // the failure carries kResultFailure instead of a success code.
    if (created != 0 || !Pixels(frame, pixels)) {
        const int code = created != 0 ? created : CSC::kResultFailure;
        throw Failure(FailureKind::kConversionError,
                      "cannot make a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels: " + Explained(code),
                      code);
    }
    return frame;
}

FramePixels PixelsOf(const Frame& frame) {
    FramePixels pixels;
    if (!Pixels(frame, pixels))
        throw Failure(FailureKind::kConversionError, "a frame without addressable pixels", CSC::kResultFailure);
    return pixels;
}

Frame FrameOfArray(const PixelArray& array, const zel::ColorSpace& colorSpace) {
    const Frame frame = NewWorkingFrame(array.width, array.height, colorSpace);
    const FramePixels pixels = PixelsOf(frame);
    const RowCodec codec(array);
    for (int y = 0; y < array.height; ++y) codec.Load(y, pixels.Line(array.height - 1 - y));
    return frame;
}

// type must not be kFloat16, for which RowCodec has no store function; ResultType gives one that
// can be stored.
pybind11::array ArrayOfFrame(const Frame& frame, SampleType type, int channels) {
    FramePixels pixels;
    // An empty frame cannot be asked for its format. The placeholder only gets it as far as the
    // next check, where Pixels refuses it.
    const zel::PixelFormat format = frame.empty() ? zel::kPixelFormat_Any : frame->GetPixelType();
    const bool codes = format == zel::kPixelFormat_BGRA_4444_8u || format == zel::kPixelFormat_BGRX_4444_8u;
    if (!Pixels(frame, pixels) || (!codes && format != kWorkingFormat))
        throw Failure(FailureKind::kConversionError, "a frame the module cannot read", CSC::kResultBadArgument);
    const zel::Rect bounds = frame->GetBounds();
    pybind11::array array = NewPixelArray(bounds.height, bounds.width, channels, type);
    const RowCodec codec(ViewOf(array, "frame", true));
    // Only 8-bit frames need the scratch line; float frames are stored straight from their own
    // memory.
    std::vector<float> line(codes ? std::size_t(bounds.width) * 4 : 0);
    for (int y = 0; y < bounds.height; ++y) {
        float* memory = pixels.Line(bounds.height - 1 - y);
        // Line steps by rowBytes, which is in bytes, so it finds the start of an 8-bit line as
        // well; only the pointer type has to be changed back.
        if (codes) LoadCodes(reinterpret_cast<const unsigned char*>(memory), bounds.width, line.data());
        codec.Store(codes ? line.data() : memory, y);
    }
    return array;
}

}  // namespace csc_python
