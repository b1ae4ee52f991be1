// SPDX-License-Identifier: BSD-3-Clause
#include "curves/ColorTagTables.h"

#include <map>
#include <mutex>

namespace CSC {
namespace {

namespace P = zel::Primaries;
namespace M = zel::Matrix;

using CodeTable = std::map<std::int32_t, const float*>;

// ITU-T H.273 Table 2 chromaticities (codes 5 and 6 deliberately carry the BT.709 values), then the
// camera makers' gamuts.
constexpr float kBt709[6] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f};
constexpr float kBt470M[6] = {0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f};
constexpr float kSmpte240[6] = {0.63f, 0.34f, 0.31f, 0.595f, 0.155f, 0.07f};
constexpr float kGenericFilm[6] = {0.681f, 0.319f, 0.243f, 0.692f, 0.145f, 0.049f};
constexpr float kBt2020[6] = {0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f};
// The primaries are the X, Y and Z axes themselves: blue at x = y = 0 leaves z = 1.
constexpr float kCieXyz[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
// Shared by the DCI and D65 variants of P3, which differ only in their white point.
constexpr float kP3[6] = {0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f};
constexpr float kEbu3213[6] = {0.63f, 0.34f, 0.295f, 0.605f, 0.155f, 0.077f};
// Blue has a negative y, so it is not a real colour; code that uses these values must not assume
// chromaticities between 0 and 1.
constexpr float kSGamut[6] = {0.73f, 0.28f, 0.14f, 0.855f, 0.10f, -0.05f};           // Sony
constexpr float kSGamut3Cine[6] = {0.766f, 0.275f, 0.225f, 0.80f, 0.089f, -0.087f};  // Sony
constexpr float kVGamut[6] = {0.73f, 0.28f, 0.165f, 0.84f, 0.10f, -0.03f};           // Panasonic
constexpr float kCinemaGamut[6] = {0.74f, 0.27f, 0.17f, 1.14f, 0.08f, -0.10f};       // Canon

constexpr float kD65[2] = {0.3127f, 0.329f};
constexpr float kIlluminantC[2] = {0.31f, 0.316f};
constexpr float kEqualEnergy[2] = {0.3333f, 0.3333f};
constexpr float kDci[2] = {0.314f, 0.351f};

// Kb, Kr: ITU-T H.273 Table 4.
constexpr float kLuma709[2] = {0.0722f, 0.2126f};
// Blue comes first in these pairs, then red; green is not stored and follows as 1 - Kb - Kr, for
// example 1 - 0.11 - 0.30 = 0.59 here.
constexpr float kLumaFcc[2] = {0.11f, 0.30f};
constexpr float kLuma601[2] = {0.114f, 0.299f};
constexpr float kLuma240[2] = {0.087f, 0.212f};
constexpr float kLuma2020[2] = {0.0593f, 0.2627f};

// Maps from tag code to the constant arrays above. They hold pointers to static data, so a pointer
// handed out by the getters stays valid and must not be freed. primaries and white are keyed by
// the primaries code, luma by the matrix code.
struct TagTables {
    CodeTable primaries;
    CodeTable white;
    CodeTable luma;
};

void Build(TagTables& t) {
    t.primaries = {{P::kBT709, kBt709},        {P::kBT470M, kBt470M},
                   {P::kBT601_625, kBt709},    {P::kBT601_525, kBt709},
                   {P::kSMPTE240M, kSmpte240}, {P::kGenericFilm, kGenericFilm},
                   {P::kBT2020, kBt2020},      {P::kCIEXYZ, kCieXyz},
                   {P::kDCIP3, kP3},           {P::kP3D65, kP3},
                   {P::kEBU3213, kEbu3213},    {P::kSGamut, kSGamut},
                   {P::kSGamut3, kSGamut},     {P::kSGamut3Cine, kSGamut3Cine},
                   {P::kVGamut, kVGamut},      {P::kCinemaGamut, kCinemaGamut}};
    // This loop and the four assignments after it give a white point to each code in the primaries
    // map. A new gamut needs an entry in both maps, or GetPrimaries would succeed where
    // GetWhitePoint returns nullptr.
    for (std::int32_t code : {P::kBT709, P::kBT601_625, P::kBT601_525, P::kSMPTE240M, P::kBT2020, P::kP3D65,
                              P::kEBU3213, P::kSGamut, P::kSGamut3, P::kSGamut3Cine, P::kVGamut, P::kCinemaGamut})
        t.white[code] = kD65;
    t.white[P::kBT470M] = kIlluminantC;
    t.white[P::kGenericFilm] = kIlluminantC;
    t.white[P::kCIEXYZ] = kEqualEnergy;
    t.white[P::kDCIP3] = kDci;
    // Both BT.2020 codes share one pair, so GetYuvMatrix returns the same matrix for constant and
    // non-constant luminance.
    t.luma = {{M::kBT709, kLuma709},     {M::kFCC, kLumaFcc},       {M::kBT601_625, kLuma601},
              {M::kBT601_525, kLuma601}, {M::kSMPTE240M, kLuma240}, {M::kBT2020NCL, kLuma2020},
              {M::kBT2020CL, kLuma2020}};
}

// Built on first use, once even when several threads arrive together; afterwards the tables are
// only read, so lookups need no lock.
const TagTables& Tables() {
    static std::once_flag once;
    static TagTables tables;
    std::call_once(once, [] { Build(tables); });
    return tables;
}

// Uses find because operator[] would insert a null entry for an unknown code and change the shared
// table.
const float* Lookup(const CodeTable& table, std::int32_t code) {
    const auto it = table.find(code);
    return it == table.end() ? nullptr : it->second;
}

// Takes the integer numerators row by row; 2048, for example, becomes 0.5.
IR::CSMatrix Over4096(const float (&rows)[9]) {
    float m[9];
    for (int i = 0; i < 9; ++i) m[i] = rows[i] / 4096.0f;
    return IR::CSMatrix(m);
}

}  // namespace

const float* GetPrimaries(const zel::TaggedColorSpace& tags) { return Lookup(Tables().primaries, tags.primaries); }
const float* GetWhitePoint(const zel::TaggedColorSpace& tags) { return Lookup(Tables().white, tags.primaries); }
const float* GetLumaCoefficients(const zel::TaggedColorSpace& tags) { return Lookup(Tables().luma, tags.matrix); }

IR::CSMatrix GetYuvMatrix(const zel::TaggedColorSpace& tags) {
    // Rows are Y, Cb, Cr and columns R, G, B. With BT.709 (Kb 0.0722, Kr 0.2126) the Y row is
    // 0.2126, 0.7152, 0.0722 and the Cb row about -0.1146, -0.3854, 0.5. The divisors 2(1 - Kb)
    // and 2(1 - Kr) bring pure blue and pure red to exactly 0.5, and both chroma rows sum to 0, so
    // greys have no chroma.
    if (const float* k = GetLumaCoefficients(tags)) {
        const float kb = k[0], kr = k[1];
        const float m[9] = {
            kr,
            1.0f - kb - kr,
            kb,
            -kr / ((1.0f - kb) * 2.0f),
            (kb - 1.0f + kr) / ((1.0f - kb) * 2.0f),
            0.5f,
            0.5f,
            (kb - 1.0f + kr) / ((1.0f - kr) * 2.0f),
            -kb / ((1.0f - kr) * 2.0f),
        };
        return IR::CSMatrix(m);
    }
    // ICtCp has no luma pair, so it gets past the lookup above; with a transfer other than PQ or
    // HLG it falls through to the identity.
    if (tags.matrix == zel::Matrix::kICtCp) {
        if (tags.transfer == zel::Transfer::kPQ) return Bt2100PqLmsToIctcpMatrix();
        if (tags.transfer == zel::Transfer::kHLG) return Bt2100HlgLmsToIctcpMatrix();
    }
    // Unknown matrix codes end here too, so a caller cannot tell them from a true identity by the
    // result.
    return IR::CSMatrix(1.0f);
}

// ITU-R BT.2100 Table 7 (RGB to LMS) and Table 8 (L'M'S' to ICtCp, PQ and HLG).
IR::CSMatrix Bt2100RgbToLmsMatrix() {
    // Each row sums to 4096, so equal R, G and B give equal L, M and S.
    return Over4096({1688.0f, 2146.0f, 262.0f, 683.0f, 2951.0f, 462.0f, 99.0f, 309.0f, 3688.0f});
}
IR::CSMatrix Bt2100PqLmsToIctcpMatrix() {
    // The second and third rows sum to 0, as in the HLG matrix below, so a grey has Ct = Cp = 0;
    // changing a single element would tint greys.
    return Over4096({2048.0f, 2048.0f, 0.0f, 6610.0f, -13613.0f, 7003.0f, 17933.0f, -17390.0f, -543.0f});
}
IR::CSMatrix Bt2100HlgLmsToIctcpMatrix() {
    return Over4096({2048.0f, 2048.0f, 0.0f, 3625.0f, -7465.0f, 3840.0f, 9500.0f, -9212.0f, -288.0f});
}

}  // namespace CSC
