// SPDX-License-Identifier: BSD-3-Clause
// The entry points between any two colour spaces: the converters of CSC::ConvertFrame where they
// serve, else converters built with the options, kept in a cache of their own.
#include "CSC/ConvertAnyToAny.h"

#include <climits>
#include <cstdlib>

#include "ResultCodes.h"
#include "conversion/AnyToAnyPreparation.h"
#include "conversion/ConverterFactory.h"
#include "conversion/ReadingEpochs.h"
#include "frames/FrameMemory.h"
#include "renderer.h"
#include "rows/WorkingFrames.h"

namespace CSC {
namespace {

// Built when the library loads, torn down with every converter when it unloads.
ConverterCache gOptionsConverterCache(&CreateConverterWithOptions);

constexpr float kLowestPeak = 1.0f;  // cd/m², the range of a graphics white
constexpr float kHighestPeak = 10000.0f;

// The display name alone tells whether a rendering is asked for, because OptionsFit refuses
// options that set just one of display and view. Code that skips OptionsFit loses that guarantee.
bool Rendered(const ConversionOptions& options) { return !options.ocioDisplay.empty(); }

// Options that change nothing a plain conversion does.
bool Plain(const ConversionOptions& options) { return options.toneMapping == ToneMapping::kNone && !Rendered(options); }

}  // namespace

// The gate Convert passes before it looks for a converter, so options refused here never reach a
// cache or a factory. The source colour space matters only when a display is named.
bool OptionsFit(const ConversionOptions& options, const zel::ColorSpace& source) {
    if (options.toneMapping != ToneMapping::kNone && options.toneMapping != ToneMapping::kBT2390) return false;
    if (options.gamutMapping != GamutMapping::kClip) return false;
    const float peak = options.sourcePeakLuminance;
    // Written as a negated acceptance so that a NaN peak is refused: each comparison with NaN is
    // false, and the negation makes the test true. Zero passes as a value of its own outside the
    // range, so 0, 1 and 10000 are accepted while 0.5 and -1 are not. The peak is checked even
    // without a tone map.
    if (!(peak == 0.0f || (peak >= kLowestPeak && peak <= kHighestPeak))) return false;
    // Display and view come as a pair: both empty or both set.
    if (options.ocioDisplay.empty() != options.ocioView.empty()) return false;
    return !Rendered(options) || source.IsOCIO();
}

// Picks the cache, and with it the factory that fills it on a miss. The handle given back through
// converter belongs to that cache, so the caller must hold an epochs::Reading begun before the
// call for as long as it uses the handle.
Preparation PrepareAnyToAny(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                            const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                            const zel::ColorManagementSettings& settings, const ConversionOptions& options,
                            const ConverterHandle*& converter, zel::Guid& key) {
    // Conversions that the options leave unchanged share the converters ConvertFrame builds
    // instead of having a second set. With no tone map and no display, a peak of 400 still counts
    // as plain, so ICC to model goes here. OCIO to ICC does not, even with plain options, because
    // the process cache's factory has no converter for that pair.
    if (Plain(options) && HasConverterKind(source, destination))
        return PrepareConversionWithOptions(ProcessConverterCache(), source, sourceFormat, destination,
                                            destinationFormat, settings, nullptr, converter, key);
    return PrepareConversionWithOptions(gOptionsConverterCache, source, sourceFormat, destination, destinationFormat,
                                        settings, &options, converter, key);
}

// Serves equivalent colour spaces, where only the pixel layout differs. The pixels go into a new
// frame, and the caller's reference is switched to it as the last step, so a failure on the way
// leaves frame referring to what it held before.
int ChangeFrameFormat(zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat) {
    if (sourceFormat == destinationFormat) return kResultSuccess;
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, sourceFormat, shape, memory)) return kResultBadArgument;
    zel::InterfaceRef<zel::IVideoFrame> result;
    workingframes::FrameMemory resultMemory;
    const int converted = workingframes::ConvertIntoNewFrame(
        memory, IR_ZELPixelFormatToIRPixelFormat(sourceFormat), destinationFormat,
        IR_ZELPixelFormatToIRPixelFormat(destinationFormat), shape, destinationColorSpace, result, resultMemory);
    // The code of the failed conversion is passed on as it is, unlike in ChangeFormat, which
    // reports each IR_Convert failure as a bad argument.
    if (converted != 0) return converted;
    frame = result;
    return kResultSuccess;
}

namespace {

// Equivalent colour spaces through buffers, whose row bytes are taken as every converter takes
// them (0 packed rows, negative rows running to lower addresses).
int ChangeFormat(const void* source, zel::PixelFormat sourceFormat, int sourceRowBytes, void* destination,
                 zel::PixelFormat destinationFormat, int destinationRowBytes, int width, int height) {
    // Tested before the empty size below, so a null pointer is an error even for a 0 by 0 image.
    if (!source || !destination || width < 0 || height < 0) return kResultBadArgument;
    // An empty image succeeds without its row bytes being looked at.
    if (width == 0 || height == 0) return kResultSuccess;
    std::ptrdiff_t sourceStep = 0, destinationStep = 0;
    // The steps are worked out as ptrdiff_t but IR_Convert takes int, so a step beyond INT_MAX in
    // either direction is refused before the casts below could cut it short. A step of -2147483647
    // passes; -2147483648 does not.
    if (!VF::BufferRowStep(sourceRowBytes, zel::UncompressedPixelFormatRowBytes(sourceFormat, width), height,
                           sourceStep) ||
        !VF::BufferRowStep(destinationRowBytes, zel::UncompressedPixelFormatRowBytes(destinationFormat, width), height,
                           destinationStep) ||
        std::abs(sourceStep) > INT_MAX || std::abs(destinationStep) > INT_MAX)
        return kResultBadArgument;
    if (IR_Convert(source, int(sourceStep), IR_ZELPixelFormatToIRPixelFormat(sourceFormat), destination,
                   int(destinationStep), IR_ZELPixelFormatToIRPixelFormat(destinationFormat), width, height,
                   kIRConvertFlags) != 0)
        return kResultBadArgument;
    return kResultSuccess;
}

// Both entry points: the options checked, the converter prepared, then the pixels through it, or
// only their format changed for equivalent colour spaces.
template <class ChangeFormatOnly, class RunConverter>
int Convert(const zel::ColorSpace& source, zel::PixelFormat sourceFormat, const zel::ColorSpace& destination,
            zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings,
            const ConversionOptions& options, ChangeFormatOnly changeFormat, RunConverter run) {
    if (!OptionsFit(options, source)) return kResultBadArgument;
    // The cache's own handle stays valid only while this reading lives: another thread may evict
    // the converter while this one runs it.
    const epochs::Reading reading;
    const ConverterHandle* converter = nullptr;
    zel::Guid key;
    // Equivalent colour spaces need no converter, so only the looked-up case reads the pointer. It
    // can be null there, since a cache returns null when its factory makes nothing for the
    // request; that becomes a failure instead of a dereference.
    switch (PrepareAnyToAny(source, sourceFormat, destination, destinationFormat, settings, options, converter, key)) {
        case Preparation::kEquivalent:
            return changeFormat();
        case Preparation::kLookedUp:
            return converter ? run(**converter, key) : kResultFailure;
        default:
            return kResultFailure;
    }
}

}  // namespace

ConverterCache& OptionsConverterCache() { return gOptionsConverterCache; }

int ConvertAnyToAny(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::ColorSpace& sourceColorSpace,
                    zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                    zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings,
                    const ConversionOptions& options) {
    // Both callables capture by reference, which holds because Convert calls at most one of them
    // and does so before it returns. The frame is taken by reference since the format change may
    // replace it.
    return Convert(
        sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat, settings, options,
        [&] { return ChangeFrameFormat(frame, sourceFormat, destinationColorSpace, destinationFormat); },
        [&](IColorSpaceConverter& converter, const zel::Guid& key) {
            return converter.ConvertVideoFrame(frame, &key);
        });
}

int ConvertAnyToAny(const void* source, void* destination, int width, int height,
                    const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat, int sourceRowBytes,
                    const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                    int destinationRowBytes, const zel::ColorManagementSettings& settings,
                    const ConversionOptions& options) {
    return Convert(
        sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat, settings, options,
        [&] {
            // The size and pointers are checked on this path only; the converter path below hands
            // them to ConvertBuffers as they came.
            return ChangeFormat(source, sourceFormat, sourceRowBytes, destination, destinationFormat,
                                destinationRowBytes, width, height);
        },
        [&](IColorSpaceConverter& converter, const zel::Guid& key) {
            // The cast only fits the parameter type of ConvertBuffers, which takes its source as a
            // pointer to non-const.
            return converter.ConvertBuffers(const_cast<void*>(source), sourceRowBytes, destination, destinationRowBytes,
                                            width, height, &key);
        });
}

}  // namespace CSC
