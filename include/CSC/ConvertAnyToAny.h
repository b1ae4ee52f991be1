// SPDX-License-Identifier: BSD-3-Clause
// Conversion between any two colour spaces, whatever their kinds (model, ICC profile, OpenColorIO),
// with the options that go beyond a plain conversion: HDR to SDR tone mapping and OpenColorIO
// display/view rendering.
//
// Pairs of one kind, without options that apply to them, are converted by the very converters
// CSC::ConvertFrame uses, so they give its results. Pairs across kinds meet in CIE XYZ with the D65
// white, where linear 1.0 is the graphics white of the settings (Y = 1 is the white a model colour
// space codes at GetGraphicsWhiteLuminance, an ICC profile's media white, and OpenColorIO's scene
// or display 1.0): the OpenColorIO side goes to or from its configuration's
// cie_xyz_d65_interchange role (else its aces_interchange role and OpenColorIO's built-in ACES to
// XYZ D65 transform), the model side through its own curves and matrices (Bradford adaptation for
// a white other than D65), the ICC side through the colour engine's XYZ D65 profile. Each such
// conversion is built once per combination of colour spaces, formats, settings and options and
// kept for the life of the library, like CSC::ConvertFrame's.
//
// Results: 0 on success, also for equivalent colour spaces (the samples then only change pixel
// format). 0x80000000 when the conversion cannot be prepared: a host without colour conversion, an
// empty colour space, invalid settings, a pixel format the converters cannot address, a colour
// space of no kind that converts. kResultBadArgument for null buffers and options that do not fit
// (a display without a view or the reverse, a display and view for a source that is not an
// OpenColorIO colour space, a value out of range). kResultNoOCIOInterchange when an OpenColorIO
// configuration has no interchange role to meet another kind, kResultNoOCIODisplayView for a
// display or view it does not have. Any other value is the converter's own result (see
// CSC/ConvertFrame.h and CSC/ResultCodes.h).
//
// CSC::ConvertFrame itself is unchanged: it still answers 0x80000000 for pairs across kinds.
#pragma once

#include <cstdint>
#include <string>

#include "CSC/ConvertFrame.h"
#include "CSC/ResultCodes.h"

namespace CSC {

// How light that the destination cannot show is brought into its range.
enum class ToneMapping : std::uint32_t {
    // None: light above the destination's white is kept or clipped as its encoding does.
    kNone = 0,
    // ITU-R BT.2390 EETF (the Hermite spline above its knee), applied to each of R', G', B' in the
    // PQ domain, from the source peak to the target peak. Takes effect when the source is a PQ or
    // HLG model colour space and the destination is not (an SDR model colour space, an ICC
    // profile or an OpenColorIO colour space); otherwise it changes nothing. HLG samples are taken
    // to display light through the HLG OOTF (1000 cd/m² nominal peak) first.
    kBT2390 = 1,
};

// How colours outside the destination's gamut are brought in after a tone map.
enum class GamutMapping : std::uint32_t {
    // Each of R, G, B of a model destination's linear light into [0, target peak]; other kinds
    // keep what their own conversion gives.
    kClip = 0,
};

// The source peak when neither the caller nor the file gives one.
constexpr float kDefaultSourcePeakLuminance = 1000.0f;  // cd/m²
// The tone map's target peak is the settings' graphics white times this: SDR white is the
// brightest an SDR destination shows, so highlights are rolled off below it rather than clipped.
constexpr float kSDRHeadroom = 1.0f;

struct ConversionOptions {
    ToneMapping toneMapping = ToneMapping::kNone;
    // The source's peak luminance in cd/m² (from 1 to 10000): the mastering display's or the
    // content's maximum light level. 0 stands for kDefaultSourcePeakLuminance.
    float sourcePeakLuminance = 0.0f;
    GamutMapping gamutMapping = GamutMapping::kClip;
    // An OpenColorIO display and one of its views, both or neither. With them an OpenColorIO
    // source is rendered as OpenColorIO renders it for that display and view (what ocioconvert
    // --view and OpenColorIO's display-view processors give), which ends in the display's colour
    // space (CSC::OCIODisplayViewColorSpace); from there it goes to the destination like any
    // colour space. Pass that colour space as the destination for the display's own code values.
    std::string ocioDisplay;
    std::string ocioView;
};

// The source peak a tone map works from: sourcePeakLuminance, or the default for 0.
inline float EffectiveSourcePeak(const ConversionOptions& options) {
    return options.sourcePeakLuminance == 0.0f ? kDefaultSourcePeakLuminance : options.sourcePeakLuminance;
}

// Converts the frame's pixels, as CSC::ConvertFrame does: the result may be another frame, which
// frame refers to afterwards.
int ConvertAnyToAny(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::ColorSpace& sourceColorSpace,
                    zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                    zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings,
                    const ConversionOptions& options = ConversionOptions());

// Converts width x height pixels from source into destination (which may be the same memory when
// both formats have the same pixel size and row bytes). Row bytes are the distances from one
// memory line to the next. Float or 16-bit rows off their samples' boundaries (row bytes or a
// pointer not a multiple of the sample size): a plain pair of one converter kind takes them as
// CSC::ConvertFrame does; a conversion across kinds or with options refuses them (0xA00F000E).
int ConvertAnyToAny(const void* source, void* destination, int width, int height,
                    const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat, int sourceRowBytes,
                    const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                    int destinationRowBytes, const zel::ColorManagementSettings& settings,
                    const ConversionOptions& options = ConversionOptions());

}  // namespace CSC
