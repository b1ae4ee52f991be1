// SPDX-License-Identifier: BSD-3-Clause
// Colour engine wrapper: ICC profiles and transforms, on LittleCMS 2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zelmediatypes.h"

// Opaque engine objects, only ever held behind shared pointers.
struct KROProfile;
struct KROTransform;

// Options passed on unchanged to ApplyKROTransform.
struct _t_KRO_Options {
    std::uint32_t intent = 0;  // perceptual 0, relative colorimetric 1, saturation 2, absolute 3
    std::uint32_t reserved = 0;
};

using KRO_PackingCode = std::uint32_t;

namespace KROW {

using ProfileHandle = std::shared_ptr<KROProfile*>;
using TransformHandle = std::shared_ptr<KROTransform*>;

// Packing codes: four characters, the first in the most significant byte.
constexpr KRO_PackingCode kPacking_bgra = 0x62677261;  // "bgra" 8-bit B G R A
constexpr KRO_PackingCode kPacking_BGRA = 0x42475241;  // "BGRA" float B G R A
constexpr KRO_PackingCode kPacking_prgb = 0x70726762;  // "prgb" 8-bit A R G B
constexpr KRO_PackingCode kPacking_XRGB = 0x58524742;  // "XRGB" 15u A R G B
constexpr KRO_PackingCode kPacking_fRGB = 0x66524742;  // "fRGB" float A R G B

constexpr int kKROErrorBadArgument = -1;
constexpr int kKROErrorUnsupportedPacking = -2;
constexpr int kKROErrorTransformFailed = -3;  // the engine could not build the transform for this layout

// The profile of an ICC colour space; empty for other kinds and for bytes that are no profile.
ProfileHandle GetKROProfileFromColorSpace(const zel::ColorSpace& colorSpace);
// The profile with its colorants kept and linear curves; empty when none.
ProfileHandle GetLinearRGBProfile(const ProfileHandle& profile);
// Empty when the two profiles cannot be joined (or either is empty).
TransformHandle GetKROTransform(const ProfileHandle& source, const ProfileHandle& destination);
_t_KRO_Options GetDefaultKROOptions(bool reserved);
// Sample kinds of ApplyKROTransform, which must be those of its packing code.
constexpr int kComponent8u = 1, kComponent16u = 2, kComponent24 = 3, kComponent32f = 4;

// Converts width x height pixels in place; alpha is carried through. componentKind is one of the
// four above. Returns 0 or a negative code (empty transform, null pixels, unknown packing code).
int ApplyKROTransform(const TransformHandle& transform, void* pixels, int rowBytes, int componentKind, int width,
                      int height, KRO_PackingCode packing, const _t_KRO_Options* options);
// A display matrix-shaper profile from CIE 1931 x, y of the white and of red, green and blue
// ({x, y} pairs in that order after the white) and a power curve (light = code^gamma), described
// as given, as a PNG's gAMA and cHRM chunks describe its samples. Empty when they make no profile:
// a y that is not positive, primaries on one line, a gamma that is not finite and positive.
ProfileHandle CreateKROMatrixShaperProfile(const std::string& description, const double chromaticities[8],
                                           double gamma);
// An ICC colour space holding the serialised profile, named after its description.
std::shared_ptr<zel::ColorSpace> KROProfileToColorSpace(const ProfileHandle& profile);
// True when the two profiles map a fixed set of test colours to the same PCS values (relative
// colorimetric).
bool KROProfilesMatch(const ProfileHandle& a, const ProfileHandle& b);
// The same under the rendering intent a transform between them would use (_t_KRO_Options::intent).
// A profile with tables per intent (LUT-based) is sampled under that intent, so one whose
// colorimetric tables are another's but whose perceptual ones differ does not match it
// perceptually. Pairs without such tables answer as above, whatever the intent.
bool KROProfilesMatch(const ProfileHandle& a, const ProfileHandle& b, std::uint32_t intent);
// The main display's profile, from the setting below; empty when none is set or readable.
ProfileHandle CreateMainMonitorKROProfile();
void SetMainMonitorProfilePath(const std::string& path);  // "" clears it

ProfileHandle GetOR709KROProfile();
ProfileHandle GetOR2020KROProfile();
ProfileHandle GetSRGBKroProfile();
ProfileHandle GetImageP3KROProfile();
ProfileHandle GetRec2100HLGKROProfile();
ProfileHandle GetRec2100PQKROProfile();
ProfileHandle GetDCDMD65KROProfile();
ProfileHandle GetXYZD65KROProfile();

}  // namespace KROW
