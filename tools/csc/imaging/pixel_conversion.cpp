// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/pixel_conversion.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "imaging/ycbcr.h"
#include "output/output.h"

namespace {

// Values are R G B A (Y U V A); the frame holds B G R A (V U Y A): the first three swap ends.
void ToMemoryOrder(const float values[4], float memory[4]) {
    memory[0] = values[2];
    memory[1] = values[1];
    memory[2] = values[0];
    memory[3] = values[3];
}

float* PixelAddress(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    if (memory.empty() || memory->GetDataSize() < 4 * sizeof(float)) return nullptr;
    return static_cast<float*>(memory->GetBaseAddress());
}

}  // namespace

std::string FormatPixel(const float values[4]) {
    char text[80];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g", values[0], values[1], values[2], values[3]);
    return text;
}

namespace {

// Within one colour space (or two the library takes as one): the samples as they are, or Y'CbCr
// with the luma coefficients of the side that is Y'CbCr. False with error empty when the Y'CbCr
// side has no such coefficients (ICtCp) and the library converts it.
bool ConvertWithinOneSpace(const PixelSide& from, const PixelSide& to, const float input[4], float output[4],
                           std::string& error) {
    output[3] = input[3];
    if (from.yuv == to.yuv) {
        std::memcpy(output, input, 3 * sizeof(float));
        return true;
    }
    LumaCoefficients coefficients{};
    if (!LumaCoefficientsOf(from.yuv ? from.colorSpace : to.colorSpace, coefficients, error)) {
        // The library converts what it does not take as equivalent with these formats.
        if (!CSC::AreColorSpacesEquivalent(from.colorSpace, to.colorSpace, from.Format(), to.Format(),
                                           zel::kMatchColorSpace_All))
            error.clear();
        return false;
    }
    from.yuv ? DecodeYCbCr(coefficients, input, output) : EncodeYCbCr(coefficients, input, output);
    return true;
}

bool Finite(const float values[4], std::string& error) {
    for (int c = 0; c < 4; ++c) {
        if (!std::isfinite(values[c])) {
            error = "the conversion gave a value that is not finite: " + FormatPixel(values);
            return false;
        }
    }
    return true;
}

}  // namespace

bool ConvertPixel(const PixelSide& from, const PixelSide& to, const zel::ColorManagementSettings& settings,
                  const float input[4], float output[4], std::string& error, const CSC::ConversionOptions& options) {
    const bool rendered = !options.ocioDisplay.empty();
    if (!rendered && CSC::AreColorSpacesEquivalent(from.colorSpace, to.colorSpace, zel::kPixelFormat_BGRA_4444_32f,
                                                   zel::kPixelFormat_BGRA_4444_32f, zel::kMatchColorSpace_All)) {
        if (ConvertWithinOneSpace(from, to, input, output, error)) return Finite(output, error);
        if (!error.empty()) return false;
    }

    zel::InterfaceRef<zel::IVideoFrame> frame;
    const int created =
        VF::CreateVideoFrame(frame, from.Format(), 1, 1, zel::PixelAspectRatio(), from.colorSpace, false, false);
    float* pixel = created == 0 ? PixelAddress(frame) : nullptr;
    if (!pixel) {
        error = "cannot create a 1x1 frame: " + Explained(created);
        return false;
    }
    ToMemoryOrder(input, pixel);

    const int result =
        CSC::ConvertAnyToAny(frame, from.colorSpace, from.Format(), to.colorSpace, to.Format(), settings, options);
    if (result != 0) {
        error = "conversion failed: " + Explained(result);
        return false;
    }
    // The converter may have handed back another frame: the reference now points at the result.
    if (frame.empty() || frame->GetPixelType() != to.Format() || !(pixel = PixelAddress(frame))) {
        error = "the conversion gave no readable frame in the destination format";
        return false;
    }
    float memory[4];
    std::memcpy(memory, pixel, sizeof memory);
    ToMemoryOrder(memory, output);
    return Finite(output, error);
}
