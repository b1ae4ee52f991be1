// SPDX-License-Identifier: BSD-3-Clause
// Whether two colour spaces with their pixel formats need no conversion between them.
#include "CSC/ColorSpaceQueries.h"
#include "krow.h"
#include "ocioprovider.h"
#include "qex.h"
#include "queries/ProfileMatchCache.h"

namespace CSC {
namespace {

bool EquivalentByKind(const zel::ColorSpace& first, const zel::ColorSpace& second,
                      const zel::MatchColorSpaceFlag& flag) {
    if (first.IsModel() && second.IsModel()) return zel::DoColorSpacesMatch(first, second, flag);
    if (first.IsOCIO() && second.IsOCIO()) {
        zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
        return provider && provider->ColorSpacesMatch(first, second);
    }
    const std::shared_ptr<zel::ColorSpace> firstICC = ICCEquivalentColorSpaceForColorSpace(first);
    const std::shared_ptr<zel::ColorSpace> secondICC = ICCEquivalentColorSpaceForColorSpace(second);
    // Judged under the intent the converters transform with; a linear-light equivalent stands for
    // the profile's linear form, as the ICC-to-ICC converter would use it.
    if (firstICC && secondICC)
        return ProfilesMatchCached(*firstICC, *secondICC, KROW::GetDefaultKROOptions(false).intent);
    if (!firstICC && !secondICC) return first.SameAs(second);
    return false;
}

bool IsAddressable(const zel::PixelFormat& format) {
    return zel::pixelprops::Kind(format.properties) == zel::pixelprops::kKindUncompressed;
}

}  // namespace

bool AreColorSpacesEquivalent(const zel::ColorSpace& first, const zel::ColorSpace& second,
                              const zel::PixelFormat& firstFormat, const zel::PixelFormat& secondFormat,
                              const zel::MatchColorSpaceFlag& flag) {
    if (first.empty() || second.empty() || first.IsNonColorManaged() || second.IsNonColorManaged() ||
        !QEX::IsAbleToSupportColorManagement())
        return true;

    zel::ColorSpace firstCopy = first;
    zel::ColorSpace secondCopy = second;
    const auto inVideoFamily = [](const zel::ColorSpace& c) {
        return zel::IsRec709ColorSpace(c) || zel::IsRec601ColorSpace(c);
    };
    if (inVideoFamily(firstCopy) && inVideoFamily(secondCopy)) return true;

    firstCopy = zel::SynchronizeColorSpaceWithPixelFormat(firstCopy, firstFormat);
    secondCopy = zel::SynchronizeColorSpaceWithPixelFormat(secondCopy, secondFormat);

    const bool equivalent = EquivalentByKind(firstCopy, secondCopy, flag);
    // RGB and YUV pixels of addressable formats always need a conversion between them.
    if (equivalent && IsAddressable(firstFormat) && IsAddressable(secondFormat) &&
        ((firstFormat.properties ^ secondFormat.properties) & 1u))
        return false;
    return equivalent;
}

}  // namespace CSC
