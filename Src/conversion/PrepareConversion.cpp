// SPDX-License-Identifier: BSD-3-Clause
#include "conversion/PrepareConversion.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "CSC/ColorSpaceQueries.h"
#include "ResultCodes.h"
#include "conversion/ConversionKey.h"
#include "qex.h"
#include "renderer.h"

namespace CSC {
namespace {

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

const zel::ColorSpace& OR709() {
    static const zel::ColorSpace workingSpace = zel::WorkingSpace::OR709();
    return workingSpace;
}

// The OR709 working space describes float RGB pixels that are not clamped; on any other format
// the renderer's own colour space for that format stands in for it. Told by its contents, not by
// its Guid, which another colour space can be made to have.
bool SuitsPixelFormat(const zel::ColorSpace& colorSpace, zel::PixelFormat format) {
    if (!colorSpace.SameAs(OR709())) return true;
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

// One side after substitution: the caller's colour space, or the renderer's colour space for its
// pixel format when the caller's does not suit the format.
struct WorkingSide {
    const zel::ColorSpace* colorSpace;
    zel::ColorSpace substitute;
    zel::Guid guid;

    WorkingSide(const zel::ColorSpace& caller, zel::PixelFormat format) : colorSpace(&caller) {
        guid = ColorSpaceGuid(caller);
        if (SuitsPixelFormat(caller, format)) return;
        substitute = IR_PixelFormatToColorSpace(IR_ZELPixelFormatToIRPixelFormat(format));
        colorSpace = &substitute;
        guid = ColorSpaceGuid(substitute);
    }
    WorkingSide(const WorkingSide&) = delete;
    WorkingSide& operator=(const WorkingSide&) = delete;
};

}  // namespace

bool IsScenePreferredConversion() {
    static const std::string key = kScenePreferredSwitch;
    static const std::string off = "false";
    return zel::DebugDatabase::Instance().GetEntry(key, off) == "true";
}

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

Preparation PrepareConversionWithOptions(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace,
                                         zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                                         zel::PixelFormat destinationFormat,
                                         const zel::ColorManagementSettings& settings, const ConversionOptions* options,
                                         const ConverterHandle*& converter, zel::Guid& key) {
    converter = nullptr;
    const int applicationType = QEX::GetApplicationType();
    if (applicationType == QEX::ApplicationType::kWithoutConversionA ||
        applicationType == QEX::ApplicationType::kWithoutConversionB)
        return Preparation::kHostWithoutConversion;

    // The caller's colour spaces are only read; a substitute, when one is needed, is a local copy.
    if (sourceColorSpace.empty() || destinationColorSpace.empty()) return Preparation::kRefused;
    if (!settings.IsValid()) return Preparation::kRefused;

    const bool sourceAccepted = IsAcceptedPixelFormat(sourceFormat);
    const bool destinationAccepted = IsAcceptedPixelFormat(destinationFormat);
    if (!sourceAccepted) {
        TraceRejectedFormat(gSourceFormatTraceSite, "Source pixel format invalid: ", sourceFormat.code,
                            " Dest is: ", destinationFormat.code);
        if (destinationAccepted) return Preparation::kRefused;
    }
    if (!destinationAccepted) {
        TraceRejectedFormat(gDestinationFormatTraceSite, "Destination pixel format invalid: ", destinationFormat.code,
                            " Source is: ", sourceFormat.code);
        return Preparation::kRefused;
    }

    // A source rendered for a display is rendered whatever the destination.
    const bool rendered = options && !options->ocioDisplay.empty();
    if (!rendered && AreColorSpacesEquivalent(sourceColorSpace, destinationColorSpace, sourceFormat, destinationFormat,
                                              zel::kMatchColorSpace_All))
        return Preparation::kEquivalent;

    const WorkingSide source(sourceColorSpace, sourceFormat);
    const WorkingSide destination(destinationColorSpace, destinationFormat);
    const bool scenePreferred = IsScenePreferredConversion();
    key = DeriveConversionKey(source.guid, destination.guid, sourceFormat, destinationFormat, scenePreferred,
                              settings.ToGuid());
    if (options) key = DeriveConversionKey(key, *options);
    // A hit is confirmed against the request by reference; the copy is made only for a construction.
    const ConversionRequestRef request(*source.colorSpace, sourceFormat, *destination.colorSpace, destinationFormat,
                                       scenePreferred, settings, options);
    converter = cache.FindCached(key, request);
    if (!converter) converter = cache.RetrieveCached(request, key);
    return Preparation::kLookedUp;
}

int PrepareCachedConversion(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace,
                            zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                            zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings,
                            const ConverterHandle*& converter, zel::Guid& key) {
    const Preparation prepared =
        PrepareConversionWithOptions(cache, sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat,
                                     settings, nullptr, converter, key);
    return prepared == Preparation::kRefused ? kResultFailure : 0;
}

int PrepareConversion(ConverterCache& cache, const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                      const zel::ColorManagementSettings& settings, ConverterHandle& converter, zel::Guid& key) {
    epochs::Reading reading;
    const ConverterHandle* cached = nullptr;
    const int result = PrepareCachedConversion(cache, sourceColorSpace, sourceFormat, destinationColorSpace,
                                               destinationFormat, settings, cached, key);
    if (cached) converter = *cached;
    return result;
}

int PrepareConversion(const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                      const zel::ColorManagementSettings& settings, ConverterHandle& converter, zel::Guid& key) {
    return PrepareConversion(ProcessConverterCache(), sourceColorSpace, sourceFormat, destinationColorSpace,
                             destinationFormat, settings, converter, key);
}

}  // namespace CSC
