#include "CSC/ConvertFrame.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "CSC/ColorSpaceQueries.h"
#include "conversion/ColorSpaceConverterBase.h"
#include "conversion/ConversionKey.h"
#include "conversion/ConverterFactory.h"
#include "conversion/PrepareConversion.h"
#include "qex.h"
#include "renderer.h"

namespace CSC {
namespace {

// Built when the library loads, torn down with every converter when it unloads.
ConverterCache gConverterCache(&CreateColorSpaceConverter);

// Hosts that do no colour conversion at all.
constexpr int kHostWithoutConversionA = 2;
constexpr int kHostWithoutConversionB = 16;

// The one match flag value every caller passes.
constexpr zel::MatchColorSpaceFlag kMatchAll = 15;

// A trace site caches whether its category is enabled and asks again only after the trace
// configuration changed. The saved count starts at a value the change count does not start at,
// so the first message of each site asks.
struct TraceSite {
    std::atomic<std::uint32_t> seenChangeCount{0xFFFFFFFFu};
    std::atomic<std::uint8_t> enabled{0};
};

TraceSite gSourceFormatTraceSite;
TraceSite gDestinationFormatTraceSite;

bool IsTraceSiteEnabled(TraceSite& site) {
    const std::uint32_t changeCount = zel::TraceChangeCount();
    if (site.seenChangeCount.exchange(changeCount) != changeCount) {
        const bool enabled = zel::TraceEnabled(kFrontEndTraceCategory, kFrontEndTraceLevel, true);
        site.enabled.exchange(enabled ? 1 : 0);
        return enabled;
    }
    return site.enabled.load() != 0;
}

void TraceRejectedFormat(TraceSite& site, const char* what, std::uint32_t rejectedCode, const char* otherSide,
                         std::uint32_t otherCode) {
    if (!IsTraceSiteEnabled(site)) return;
    std::string message = what;
    message += FourCharacterCodeText(rejectedCode);
    message += otherSide;
    message += FourCharacterCodeText(otherCode);
    message += "\r\n";
    zel::Trace(kFrontEndTraceLevel, kFrontEndTraceCategory, message);
}

const zel::Guid& OR709Guid() {
    static const zel::Guid guid = zel::WorkingSpace::OR709().ToGuid();
    return guid;
}

// The OR709 working space describes float RGB pixels that are not clamped; on any other format
// the renderer's own colour space for that format stands in for it.
bool SuitsPixelFormat(const zel::Guid& colorSpace, zel::PixelFormat format) {
    if (colorSpace != OR709Guid()) return true;
    return (format.properties & zel::pixelprops::kYUV) == 0 && (format.properties & zel::pixelprops::kFloat) != 0;
}

bool SameContents(const zel::ColorSpace& a, const zel::ColorSpace& b) {
    // The profile bytes are shared and immutable, so the same block means the same bytes.
    return a.kind == b.kind && a.isLinear == b.isLinear && a.iccProfile == b.iccProfile &&
           a.identifier == b.identifier && a.ocioColorSpaceName == b.ocioColorSpaceName &&
           a.ocioConfiguration == b.ocioConfiguration;
}

// ToGuid hashes the whole colour space, profile included, and a thread converts the same few
// colour spaces frame after frame: the last few answers per thread are kept with a copy of what
// they were computed from. Nothing is shared between threads.
zel::Guid ColorSpaceGuid(const zel::ColorSpace& colorSpace) {
    struct Remembered {
        zel::ColorSpace colorSpace;
        zel::Guid guid;
    };
    constexpr int kRemembered = 4;
    thread_local Remembered remembered[kRemembered];
    thread_local int next = 0;
    for (const Remembered& entry : remembered)
        if (!entry.colorSpace.empty() && SameContents(entry.colorSpace, colorSpace)) return entry.guid;

    const zel::Guid guid = colorSpace.ToGuid();
    remembered[next] = {colorSpace, guid};
    next = (next + 1) % kRemembered;
    return guid;
}

// Substitutes the renderer's colour space when colorSpace does not suit format; substitute then
// holds the substitute and the answer points at it.
const zel::ColorSpace* WorkingColorSpace(const zel::ColorSpace& colorSpace, zel::PixelFormat format,
                                         zel::ColorSpace& substitute, zel::Guid& guid) {
    guid = ColorSpaceGuid(colorSpace);
    if (SuitsPixelFormat(guid, format)) return &colorSpace;
    substitute = IR_PixelFormatToColorSpace(IR_ZELPixelFormatToIRPixelFormat(format));
    guid = ColorSpaceGuid(substitute);
    return &substitute;
}

bool IsScenePreferredConversion() {
    static const std::string key = kScenePreferredSwitch;
    static const std::string off = "false";
    return zel::DebugDatabase::Instance().GetEntry(key, off) == "true";
}

}  // namespace

bool IsAcceptedPixelFormat(zel::PixelFormat format) {
    const std::uint32_t lastCharacter = format.code & 0xFFu;
    return (format.properties & zel::pixelprops::kKindMask) ==
               (zel::pixelprops::kKindUncompressed << zel::pixelprops::kKindShift) ||
           lastCharacter == 0x40u || lastCharacter == 0x5Fu;
}

std::string FourCharacterCodeText(std::uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(code >> (24 - 8 * i));
        text[i] = byte < 0x20 ? ' ' : byte > 0x7F ? '?' : static_cast<char>(byte);
    }
    return text;
}

int PrepareConversion(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                      const zel::ColorManagementSettings& settings, ConverterHandle& converter, zel::Guid& key) {
    const int applicationType = QEX::GetApplicationType();
    if (applicationType == kHostWithoutConversionA || applicationType == kHostWithoutConversionB) return 0;

    // The caller's colour spaces are only read; a substitute, when one is needed, is a local copy.
    if (sourceColorSpace.empty() || destinationColorSpace.empty()) return kResultFailure;
    if (!settings.IsValid()) return kResultFailure;

    const bool sourceAccepted = IsAcceptedPixelFormat(sourceFormat);
    const bool destinationAccepted = IsAcceptedPixelFormat(destinationFormat);
    if (!sourceAccepted) {
        TraceRejectedFormat(gSourceFormatTraceSite, "Source pixel format invalid: ", sourceFormat.code, " Dest is: ",
                            destinationFormat.code);
        if (destinationAccepted) return kResultFailure;
    }
    if (!destinationAccepted) {
        TraceRejectedFormat(gDestinationFormatTraceSite, "Destination pixel format invalid: ", destinationFormat.code,
                            " Source is: ", sourceFormat.code);
        return kResultFailure;
    }

    if (AreColorSpacesEquivalent(sourceColorSpace, destinationColorSpace, sourceFormat, destinationFormat, kMatchAll))
        return 0;

    zel::ColorSpace sourceSubstitute;
    zel::ColorSpace destinationSubstitute;
    zel::Guid sourceGuid;
    zel::Guid destinationGuid;
    const zel::ColorSpace* workingSource =
        WorkingColorSpace(sourceColorSpace, sourceFormat, sourceSubstitute, sourceGuid);
    const zel::ColorSpace* workingDestination =
        WorkingColorSpace(destinationColorSpace, destinationFormat, destinationSubstitute, destinationGuid);

    const bool scenePreferred = IsScenePreferredConversion();
    key = DeriveConversionKey(sourceGuid, destinationGuid, sourceFormat, destinationFormat, scenePreferred,
                              settings.ToGuid());
    converter = cache.Retrieve(*workingSource, sourceFormat, *workingDestination, destinationFormat, scenePreferred,
                               key, settings);
    return 0;
}

int PrepareConversion(const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                      const zel::ColorManagementSettings& settings, ConverterHandle& converter, zel::Guid& key) {
    return PrepareConversion(gConverterCache, sourceColorSpace, sourceFormat, destinationColorSpace,
                             destinationFormat, settings, converter, key);
}

ConverterCache& ProcessConverterCache() { return gConverterCache; }

int ConvertFrameWithCache(ConverterCache& cache, zel::InterfaceRef<zel::IVideoFrame>& frame,
                          const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                          const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                          const zel::ColorManagementSettings& settings) {
    ConverterHandle converter;
    zel::Guid key;
    if (PrepareConversion(cache, sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat, settings,
                          converter, key) != 0 ||
        !converter)
        return kResultFailure;
    return converter->ConvertVideoFrame(frame, &key);
}

int ConvertFrameWithCache(ConverterCache& cache, void* source, void* destination, int width, int height,
                          const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat, int sourceRowBytes,
                          const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                          int destinationRowBytes, const zel::ColorManagementSettings& settings) {
    ConverterHandle converter;
    zel::Guid key;
    if (PrepareConversion(cache, sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat, settings,
                          converter, key) != 0 ||
        !converter)
        return kResultFailure;
    return converter->ConvertBuffers(source, sourceRowBytes, destination, destinationRowBytes, width, height, &key);
}

int ConvertFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::ColorSpace& sourceColorSpace,
                 zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                 zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings) {
    return ConvertFrameWithCache(gConverterCache, frame, sourceColorSpace, sourceFormat, destinationColorSpace,
                                 destinationFormat, settings);
}

int ConvertFrame(void* source, void* destination, int width, int height, const zel::ColorSpace& sourceColorSpace,
                 zel::PixelFormat sourceFormat, int sourceRowBytes, const zel::ColorSpace& destinationColorSpace,
                 zel::PixelFormat destinationFormat, int destinationRowBytes,
                 const zel::ColorManagementSettings& settings) {
    return ConvertFrameWithCache(gConverterCache, source, destination, width, height, sourceColorSpace, sourceFormat,
                                 sourceRowBytes, destinationColorSpace, destinationFormat, destinationRowBytes,
                                 settings);
}

}  // namespace CSC
