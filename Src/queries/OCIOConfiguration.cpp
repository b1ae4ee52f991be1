// SPDX-License-Identifier: BSD-3-Clause
#include "CSC/OCIOConfiguration.h"

#include <array>
#include <cmath>
#include <vector>

#include "ocioprovider.h"

namespace CSC {
namespace {

namespace P = zel::Primaries;
namespace T = zel::Transfer;

// The display encodings H.273 can name, as R G B full-range model colour spaces.
zel::ColorSpace DisplayModel(std::int32_t primaries, std::int32_t transfer) {
    zel::TaggedColorSpace tags;
    tags.primaries = primaries;
    tags.transfer = transfer;
    tags.matrix = zel::Matrix::kRGB;
    tags.fullRange = 1;
    tags.bitDepth = 8;
    tags.referred = zel::Referred::kUnspecified;
    return zel::ColorSpace::Model(zel::TaggedColorSpaceToID(tags));
}

// Codes within a quarter of an 8-bit step: the candidates differ by far more than that wherever
// they differ, and the 10-bit rounding of the PQ and HLG reference whites (6e-4 in HLG code at
// 100 cd/m²) stays within it.
constexpr float kSameCode = 1e-3f;
// OpenColorIO's display 1.0 is 100 cd/m² (nits / 100) for PQ and HLG, and the graphics white is the
// 1.0 of the bridge: at 100 cd/m² both sides agree on light.
constexpr float kOCIODisplayWhite = 100.0f;

}  // namespace

int GetOCIOConfigurationContents(const std::string& configuration, OCIOConfigurationContents& contents) {
    const zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    OCIOConfigurationNames names;
    if (provider->ListNames(configuration, names) != 0) return kResultProviderFailed;
    OCIOConfigurationContents listed;
    listed.path = std::move(names.path);
    listed.colorSpaces = std::move(names.colorSpaces);
    for (OCIOConfigurationNames::Display& display : names.displays)
        listed.displays.push_back({std::move(display.name), std::move(display.views)});
    contents = std::move(listed);
    return kResultSuccess;
}

int OCIODisplayViewColorSpace(const std::string& configuration, const std::string& display, const std::string& view,
                              zel::ColorSpace& colorSpace) {
    const zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    std::string name;
    const int found = provider->DisplayViewColorSpace(configuration, display, view, name);
    if (found == ocioprovider::kOCIOErrorNoDisplayView) return kResultNoOCIODisplayView;
    if (found != 0) return kResultProviderFailed;
    colorSpace = zel::ColorSpace::OCIO(configuration, name);
    return kResultSuccess;
}

}  // namespace CSC

namespace CSC {

zel::ColorSpace ModelColorSpaceWithSameCodes(const zel::ColorSpace& colorSpace) {
    if (!colorSpace.IsOCIO()) return zel::ColorSpace();
    static const std::pair<std::int32_t, std::int32_t> kCandidates[] = {
        {P::kBT709, T::kSRGB},   {P::kBT709, T::kBT709}, {P::kBT709, T::kGamma22},      {P::kP3D65, T::kSRGB},
        {P::kP3D65, T::kPQ},     {P::kBT2020, T::kPQ},   {P::kBT2020, T::kHLG},         {P::kBT2020, T::kBT2020_10},
    };
    // Greys from black to white and colours of every primary, as float B G R A.
    std::vector<std::array<float, 4>> codes;
    for (float v : {0.0f, 0.05f, 0.2f, 0.45f, 0.7f, 1.0f}) codes.push_back({v, v, v, 1.0f});
    for (float v : {0.3f, 0.8f}) {
        codes.push_back({0.1f, 0.2f, v, 1.0f});
        codes.push_back({0.15f, v, 0.05f, 1.0f});
        codes.push_back({v, 0.1f, 0.25f, 1.0f});
    }
    const int count = int(codes.size()), bytes = count * int(sizeof codes[0]);
    const zel::ColorManagementSettings settings(zel::GraphicsWhiteLuminance{kOCIODisplayWhite});
    for (const auto& candidate : kCandidates) {
        const zel::ColorSpace model = DisplayModel(candidate.first, candidate.second);
        std::vector<std::array<float, 4>> converted(codes.size());
        if (ConvertAnyToAny(codes.data(), converted.data(), count, 1, colorSpace, zel::kPixelFormat_BGRA_4444_32f,
                            bytes, model, zel::kPixelFormat_BGRA_4444_32f, bytes, settings) != 0)
            continue;
        bool same = true;
        for (int i = 0; i < count && same; ++i)
            for (int c = 0; c < 3 && same; ++c) same = std::fabs(converted[i][c] - codes[i][c]) <= kSameCode;
        if (same) return model;
    }
    return zel::ColorSpace();
}

}  // namespace CSC
