// SPDX-License-Identifier: BSD-3-Clause
// CSC::ConvertAnyToAny with what a caller (the tool, a script) passes in from outside: colour spaces
// of every kind, pixel formats, sizes, row bytes of either sign, tone-map values and OpenColorIO
// display and view names taken from the input, on frames and on buffers of exactly the bytes the
// rows span. Whatever the values, the call answers a code and touches nothing outside the memory
// it was given (the sanitizers watch every access).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CSC/CSC.h"
#include "../fuzz_input.h"
#include "krow.h"

namespace {

// The input, and names for the OpenColorIO options: one from a list, or (for a high first byte) up
// to 63 bytes of the input as they are.
class Input : public FuzzInput {
public:
    using FuzzInput::FuzzInput;
    std::string Name(const char* const* names, int count) {
        const std::uint8_t pick = Take<std::uint8_t>();
        return pick < 0xC0 ? names[pick % count] : Text(pick - 0xC0);
    }
};

const zel::ColorSpace& ColorSpaceNumber(int number) {
    static const zel::ColorSpace spaces[] = {
        zel::ColorSpace::Model("BT.709 RGB Full"),
        zel::ColorSpace::Model("BT.2100 PQ RGB Full"),
        zel::ColorSpace::Model("BT.2100 HLG"),
        zel::ColorSpace::Model("BT.2100 ICtCp PQ"),
        *KROW::KROProfileToColorSpace(KROW::GetSRGBKroProfile()),
        zel::ColorSpace::OCIO("", "ACEScg"),
        zel::ColorSpace::OCIO("", "sRGB - Display"),
        zel::ColorSpace::OCIO("", "No Such Space"),
        zel::ColorSpace::OCIO("/nonexistent/config.ocio", "ACEScg"),
        zel::ColorSpace(),
    };
    return spaces[number % (sizeof spaces / sizeof spaces[0])];
}

const zel::PixelFormat kFormats[] = {
    zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_BGRA_4444_8u,  zel::kPixelFormat_ARGB_4444_32f,
    zel::kPixelFormat_BGRA_4444_15u, zel::kPixelFormat_VUYA_4444_32f, zel::kPixelFormat_VUYA_4444_8u_709,
    zel::kPixelFormat_UYVY_422_8u,   zel::kPixelFormat_RGB_444_10u,   zel::kPixelFormat_NTSCDV25,
};

const char* const kDisplays[] = {"sRGB", "Rec.2100-PQ", "P3-D65", "", "No Such Display"};
const char* const kViews[] = {"ACES 1.0 - SDR Video", "Raw", "Un-tone-mapped",
                              "ACES 1.1 - HDR Video (1000 nits & Rec.2020 lim)", ""};

CSC::ConversionOptions Options(Input& in) {
    CSC::ConversionOptions options;
    const std::uint8_t toneMapping = in.Take<std::uint8_t>();
    options.toneMapping = static_cast<CSC::ToneMapping>(toneMapping < 0xF0 ? toneMapping % 2 : toneMapping);
    options.sourcePeakLuminance = in.Take<float>();
    options.gamutMapping = static_cast<CSC::GamutMapping>(in.Take<std::uint8_t>() / 0xF0);
    if (in.Take<std::uint8_t>() & 1) {
        options.ocioDisplay = in.Name(kDisplays, 5);
        options.ocioView = in.Name(kViews, 5);
    }
    return options;
}

// Buffer bytes for rows rowBytes apart (0: packed), the first row where the caller's pointer goes.
struct Rows {
    std::vector<std::uint8_t> bytes;
    std::size_t first = 0;
};
Rows RowsFor(int rowBytes, std::int64_t line, int height) {
    Rows rows;
    const std::int64_t step = rowBytes == 0 ? line : rowBytes;
    const int gaps = height > 1 ? height - 1 : 0;
    const std::int64_t span = (step < 0 ? -step : step) * gaps + (line > 0 ? line : 0);
    rows.bytes.resize(std::size_t(span > 0 ? span : 1));
    if (step < 0) rows.first = std::size_t(-step * gaps);
    return rows;
}

void Run(Input& in) {
    const zel::ColorSpace& from = ColorSpaceNumber(in.Small(64));
    const zel::ColorSpace& to = ColorSpaceNumber(in.Small(64));
    const zel::PixelFormat sourceFormat = kFormats[in.Small(sizeof kFormats / sizeof kFormats[0])];
    const zel::PixelFormat destinationFormat = kFormats[in.Small(sizeof kFormats / sizeof kFormats[0])];
    const int width = in.Small(17), height = in.Small(9);
    const int sourceSlack = in.Take<std::int8_t>(), destinationSlack = in.Take<std::int8_t>();
    const std::uint8_t shape = in.Take<std::uint8_t>();
    const CSC::ConversionOptions options = Options(in);
    const zel::ColorManagementSettings settings(zel::GraphicsWhiteLuminance{float(1 + in.Small(250) * 40)});

    if (shape & 1) {
        zel::InterfaceRef<zel::IVideoFrame> frame;
        if (VF::CreateVideoFrame(frame, sourceFormat, width, height, zel::PixelAspectRatio(), from, false, false) != 0)
            return;
        if (const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>()) {
            const std::size_t size = std::min<std::size_t>(memory->GetDataSize(), in.restSize());
            std::memcpy(memory->GetBaseAddress(), in.rest(), size);
        }
        CSC::ConvertAnyToAny(frame, from, sourceFormat, to, destinationFormat, settings, options);
        return;
    }
    // Row bytes near a line, of either sign, or 0 for packed rows; any byte count, so rows that
    // split a sample are met too (each kind converts them or refuses them before writing).
    const std::int64_t sourceLine = zel::UncompressedPixelFormatRowBytes(sourceFormat, width);
    const std::int64_t destinationLine = zel::UncompressedPixelFormatRowBytes(destinationFormat, width);
    const int sourceRowBytes = (shape & 2) ? 0 : int(sourceLine + sourceSlack) * ((shape & 4) ? -1 : 1);
    const int destinationRowBytes = (shape & 8) ? 0 : int(destinationLine + destinationSlack) * ((shape & 16) ? -1 : 1);
    Rows source = RowsFor(sourceRowBytes, sourceLine, height);
    Rows destination = RowsFor(destinationRowBytes, destinationLine, height);
    std::memcpy(source.bytes.data(), in.rest(), std::min(source.bytes.size(), in.restSize()));
    CSC::ConvertAnyToAny(source.bytes.data() + source.first, destination.bytes.data() + destination.first, width,
                         height, from, sourceFormat, sourceRowBytes, to, destinationFormat, destinationRowBytes,
                         settings, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsetenv("OCIO");
    Input in(data, size);
    Run(in);
    return 0;
}
