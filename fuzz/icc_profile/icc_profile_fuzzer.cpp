// SPDX-License-Identifier: BSD-3-Clause
// Profile bytes -> engine profile -> transforms to and from the built-in sRGB profile, each
// applied through every packing to a few pixels, values outside [0, 1] included; float pixels
// also with the absolute colorimetric intent, which LittleCMS links differently.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "krow.h"

namespace {

// componentKind is also the size of one component in bytes (1, 2 or 4), so with four components
// bytesPerPixel is four times it: 2 gives 8. It picks the branch in FillPixels and is handed on to
// ApplyKROTransform. A packing of more than 16 bytes per pixel would overrun the buffer in
// Exercise.
struct PackingCase {
    KRO_PackingCode code;
    int componentKind;
    int bytesPerPixel;
};
constexpr PackingCase kPackings[] = {
    {KROW::kPacking_bgra, 1, 4},  {KROW::kPacking_prgb, 1, 4},  {KROW::kPacking_XRGB, 2, 8},
    {KROW::kPacking_BGRA, 4, 16}, {KROW::kPacking_fRGB, 4, 16},
};
// Tied to the kFloats table, which lists exactly 8 x 4 = 32 values: a larger count would leave
// zeros at its end, a smaller one would not compile.
constexpr int kPixels = 8;

// Writes kPixels x 4 components in memory order, whatever channel order the packing gives them.
// The casts need pixels aligned for a float, which the alignas in Exercise provides.
void FillPixels(const PackingCase& packing, std::uint8_t* pixels) {
    static const float kFloats[kPixels * 4] = {0.0f,
                                               0.0f,
                                               0.0f,
                                               1.0f,
                                               1.0f,
                                               1.0f,
                                               1.0f,
                                               0.5f,
                                               0.25f,
                                               0.5f,
                                               0.75f,
                                               0.0f,
                                               -0.5f,
                                               1.5f,
                                               2.0f,
                                               1.0f,
                                               1e-30f,
                                               65504.0f,
                                               -1e30f,
                                               1.0f,
                                               std::numeric_limits<float>::quiet_NaN(),
                                               0.5f,
                                               0.5f,
                                               1.0f,
                                               std::numeric_limits<float>::infinity(),
                                               0.1f,
                                               -std::numeric_limits<float>::infinity(),
                                               1.0f,
                                               0.18f,
                                               0.18f,
                                               0.18f,
                                               1.0f};
    for (int i = 0; i < kPixels * 4; ++i) {
        switch (packing.componentKind) {
            case 1:
                // Wraps modulo 256, so the bytes do not simply rise: i = 6 gives 222, i = 7 gives
                // 259 - 256 = 3.
                pixels[i] = static_cast<std::uint8_t>(i * 37);
                break;
            case 2:
                // Spans nearly the whole 16-bit range without wrapping: the last component, i =
                // 31, is 65503.
                reinterpret_cast<std::uint16_t*>(pixels)[i] = static_cast<std::uint16_t>(i * 2113);
                break;
            default:
                reinterpret_cast<float*>(pixels)[i] = kFloats[i];
                break;
        }
    }
}

// Accepts an empty handle and does nothing, so callers can pass the result of GetKROTransform
// unchecked.
void Exercise(const KROW::TransformHandle& transform) {
    if (!transform) return;
    alignas(16) std::uint8_t pixels[kPixels * 16];
    const _t_KRO_Options defaults = KROW::GetDefaultKROOptions(false);
    const _t_KRO_Options absolute{3, 0};
    for (const PackingCase& packing : kPackings) {
        for (const _t_KRO_Options* options : {&defaults, &absolute}) {
            // The address tells which options are in use; integer packings run with the defaults
            // only.
            if (options == &absolute && packing.componentKind != 4) continue;
            // The transform works in place on this one buffer, so it is refilled before each pass;
            // otherwise a pass would start from the previous one's output.
            FillPixels(packing, pixels);
            // A single row of 8 pixels: the row bytes are 8 x 4 = 32 for the smallest packing and
            // 8 x 16 = 128, the full buffer, for the floats.
            KROW::ApplyKROTransform(transform, pixels, kPixels * packing.bytesPerPixel, packing.componentKind, kPixels,
                                    1, packing.code, options);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes that give no profile end the run here, since everything below needs one.
    const KROW::ProfileHandle profile = KROW::GetKROProfileFromColorSpace(zel::ColorSpace::ICC(data, size, "fuzz"));
    if (!profile) return 0;
    const KROW::ProfileHandle srgb = KROW::GetSRGBKroProfile();
    KROW::KROProfileToColorSpace(profile);
    KROW::KROProfilesMatch(profile, srgb);
    // Both directions are linked because the input's profile is read differently as a source and
    // as a destination.
    Exercise(KROW::GetKROTransform(profile, srgb));
    Exercise(KROW::GetKROTransform(srgb, profile));
    // A linear profile is not available for every input, so this third link runs only when one
    // comes back.
    if (const KROW::ProfileHandle linear = KROW::GetLinearRGBProfile(profile)) {
        Exercise(KROW::GetKROTransform(linear, profile));
    }
    return 0;
}
