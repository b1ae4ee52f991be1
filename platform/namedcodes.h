// SPDX-License-Identifier: BSD-3-Clause
// Named codes: the ITU-T H.273 colour codes of model colour spaces (with the vendor codes of the
// camera-log curves and gamuts), their referred-ness, and the host application's type. Codes stay
// plain integers where they are stored and exchanged; these names are how code spells them.
#pragma once

#include <cstdint>

namespace zel {

// Camera makers' codes start here, above every code of ITU-T H.273.
constexpr std::int32_t kFirstVendorCode = 1000;

// ITU-T H.273 Table 2, then the vendor gamuts.
namespace Primaries {
enum Code : std::int32_t {
    kBT709 = 1,
    kUnspecified = 2,
    kBT470M = 4,
    kBT601_625 = 5,  // BT.470 System B, G
    kBT601_525 = 6,  // SMPTE 170M
    kSMPTE240M = 7,
    kGenericFilm = 8,
    kBT2020 = 9,
    kCIEXYZ = 10,  // SMPTE ST 428-1
    kDCIP3 = 11,   // SMPTE RP 431-2
    kP3D65 = 12,   // SMPTE EG 432-1
    kEBU3213 = 22,
    kSGamut = 1010,
    kSGamut3 = 1011,
    kSGamut3Cine = 1012,
    kVGamut = 1020,
    kCinemaGamut = 1030,
};
}  // namespace Primaries

// ITU-T H.273 Table 3, then the vendor camera logs (scene-referred only).
namespace Transfer {
enum Code : std::int32_t {
    kBT709 = 1,
    kUnspecified = 2,
    kGamma22 = 4,  // BT.470 System M
    kGamma28 = 5,  // BT.470 System B, G
    kBT601 = 6,
    kSMPTE240M = 7,
    kLinear = 8,
    kLog100 = 9,
    kLog316 = 10,
    kXvYCC = 11,  // IEC 61966-2-4
    kBT1361 = 12,
    kSRGB = 13,  // IEC 61966-2-1
    kBT2020_10 = 14,
    kBT2020_12 = 15,
    kPQ = 16,     // SMPTE ST 2084
    kST428 = 17,  // SMPTE ST 428-1
    kHLG = 18,    // ARIB STD-B67
    kSLog2 = 1000,
    kSLog3 = 1001,
    kVLog = 1010,
    kCanonLog2 = 1020,
    kCanonLog3 = 1021,
    kCanonLog = 1022,
};
}  // namespace Transfer

// ITU-T H.273 Table 4.
namespace Matrix {
enum Code : std::int32_t {
    kRGB = 0,  // identity: the samples are R, G, B
    kBT709 = 1,
    kUnspecified = 2,
    kFCC = 4,
    kBT601_625 = 5,  // BT.470 System B, G
    kBT601_525 = 6,  // SMPTE 170M
    kSMPTE240M = 7,
    kYCgCo = 8,
    kBT2020NCL = 9,
    kBT2020CL = 10,
    kST2085 = 11,
    kChromaticityNCL = 12,
    kChromaticityCL = 13,
    kICtCp = 14,
};
}  // namespace Matrix

// TaggedColorSpace::referred.
namespace Referred {
enum Code : std::uint8_t {
    kDisplay = 0,
    kScene = 1,
    kUnspecified = 2,
};
}  // namespace Referred

}  // namespace zel

namespace QEX {

// QEX::GetApplicationType.
namespace ApplicationType {
enum Code : int {
    kDefault = 0,
    kArgbEngine = 1,  // hands the colour engine A R G B pixels
    // Hosts that do no colour conversion at all.
    kWithoutConversionA = 2,
    kWithoutConversionB = 16,
};
}  // namespace ApplicationType

}  // namespace QEX
