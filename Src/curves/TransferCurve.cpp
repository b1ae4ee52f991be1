// SPDX-License-Identifier: BSD-3-Clause
// The curve catalogue: each curve once, with its scalar function, its portable loop over many
// pixels, its vector form and its domain. Adding a curve is one enum value and one line here.
#include "curves/TransferCurve.h"

#include <boost/function/function_base.hpp>

#include "curves/TransferFormulas.h"

namespace CSC {
namespace {

using namespace curves;

// The scalar function over many pixels, with the function known to the compiler.
template <TransferCurveFunction F>
void EachPixel(float* pixels, int count, float gamma, const CurveDomain& domain) {
    for (int i = 0; i < count; ++i) {
        LimitToDomain(pixels + 4 * i, domain);
        F(pixels + 4 * i, gamma);
    }
}

template <TransferCurveFunction F>
constexpr CurveEntry Curve(CurveId id, CurveDomain domain, VectorCurve vector = VectorCurve::kNone) {
    return {id, F, EachPixel<F>, vector, domain};
}

// Domains (see CurveDomain). A decoding edge is the last float code whose light is within the
// limit (in cd/m² for the display-referred PQ and HLG curves); for the gamma laws, at the largest
// gamma of the tables, 2.8, so it holds for every gamma they use. Odd curves have edges of both
// signs.
constexpr CurveDomain Symmetric(float edge) { return {-edge, edge}; }
constexpr CurveDomain kLight = Symmetric(kLightLimit);
constexpr CurveDomain kPowerCodes = Symmetric(zel::kGammaLawCodeLimit);
constexpr CurveDomain kSt428Codes = Symmetric(2671.94849f);
constexpr CurveDomain kSrgbCodes = Symmetric(2907.95093f);
constexpr CurveDomain kPqCodes = Symmetric(zel::kPQCodeLimit);
constexpr CurveDomain kHlgDisplayCodes = Symmetric(zel::kHLGDisplayCodeLimit);
constexpr CurveDomain kHlgSceneCodes = Symmetric(4.97093105f);
// The scene light the OOTFs take to the limit (grey, for HLG).
constexpr CurveDomain kPqOotfLight = Symmetric(159163.469f);
constexpr CurveDomain kHlgOotfLight = Symmetric(336873.25f);
// The camera logs' codes of minus and plus the limit.
constexpr CurveDomain kSLog2Codes = {-1.44611707e10f, 4.14680529f};
constexpr CurveDomain kSLog3Codes = {-2.84410327e10f, 3.057307f};
constexpr CurveDomain kVLogCodes = {-2.40518164e10f, 2.9247005f};
constexpr CurveDomain kCanonLog2Codes = {-2.71144485f, 2.89717293f};
constexpr CurveDomain kCanonLog3Codes = {-3.85860682f, 4.10885096f};
constexpr CurveDomain kCanonLogCodes = {-4.71653891f, 4.966784f};

constexpr CurveEntry kCatalogue[] = {
    {CurveId::kNone, nullptr, nullptr, VectorCurve::kNone, kEveryFloat},
    Curve<Identity>(CurveId::kIdentity, kLight, VectorCurve::kSkip),
    Curve<EachChannel<PowerDecode>>(CurveId::kPowerDecode, kPowerCodes, VectorCurve::kPowerDecode),
    Curve<EachChannel<PowerEncode>>(CurveId::kPowerEncode, kLight, VectorCurve::kPowerEncode),
    Curve<EachChannel<St428Decode>>(CurveId::kSt428Decode, kSt428Codes),
    Curve<EachChannel<St428Encode>>(CurveId::kSt428Encode, kLight),
    Curve<EachChannel<SrgbDecode>>(CurveId::kSrgbDecode, kSrgbCodes, VectorCurve::kSrgbDecode),
    Curve<EachChannel<SrgbEncode>>(CurveId::kSrgbEncode, kLight, VectorCurve::kSrgbEncode),
    Curve<PqEotf3>(CurveId::kPqEotf, kPqCodes, VectorCurve::kPqEotf),
    Curve<PqInverseEotf3>(CurveId::kPqInverseEotf, kLight, VectorCurve::kPqInverseEotf),
    Curve<PqSceneDecode3>(CurveId::kPqSceneDecode, kPqCodes),
    Curve<PqSceneEncode3>(CurveId::kPqSceneEncode, kLight),
    Curve<PqOotf3>(CurveId::kPqOotf, kPqOotfLight),
    Curve<HlgDisplayDecode3>(CurveId::kHlgDisplayDecode, kHlgDisplayCodes),
    Curve<HlgDisplayEncode3>(CurveId::kHlgDisplayEncode, kLight),
    Curve<HlgInverseOetf3>(CurveId::kHlgInverseOetf, kHlgSceneCodes),
    Curve<HlgOetf3>(CurveId::kHlgOetf, kLight),
    Curve<HlgInverseOotf3>(CurveId::kHlgInverseOotf, kLight),
    Curve<EachChannel<SLog2Decode>>(CurveId::kSLog2Decode, kSLog2Codes),
    Curve<EachChannel<SLog2Encode>>(CurveId::kSLog2Encode, kLight),
    Curve<EachChannel<SLog3Decode>>(CurveId::kSLog3Decode, kSLog3Codes),
    Curve<EachChannel<SLog3Encode>>(CurveId::kSLog3Encode, kLight),
    Curve<EachChannel<VLogDecode>>(CurveId::kVLogDecode, kVLogCodes),
    Curve<EachChannel<VLogEncode>>(CurveId::kVLogEncode, kLight),
    Curve<EachChannel<CanonLog2Decode>>(CurveId::kCanonLog2Decode, kCanonLog2Codes),
    Curve<EachChannel<CanonLog2Encode>>(CurveId::kCanonLog2Encode, kLight),
    Curve<EachChannel<CanonLog3Decode>>(CurveId::kCanonLog3Decode, kCanonLog3Codes),
    Curve<EachChannel<CanonLog3Encode>>(CurveId::kCanonLog3Encode, kLight),
    Curve<EachChannel<CanonLogDecode>>(CurveId::kCanonLogDecode, kCanonLogCodes),
    Curve<EachChannel<CanonLogEncode>>(CurveId::kCanonLogEncode, kLight),
    Curve<PqInverseOotf3>(CurveId::kPqInverseOotf, kLight),
    Curve<HlgOotf3>(CurveId::kHlgOotf, kHlgOotfLight),
};

constexpr bool EveryIdInItsPlace() {
    if (sizeof kCatalogue / sizeof kCatalogue[0] != static_cast<std::size_t>(CurveId::kCount)) return false;
    for (std::size_t i = 0; i < sizeof kCatalogue / sizeof kCatalogue[0]; ++i)
        if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
    return true;
}
static_assert(EveryIdInItsPlace(), "the catalogue lists every curve once, in the order of CurveId");

// The vector kernels run odd curves on |x| and take it to the upper edge.
constexpr bool VectorFormsHaveSymmetricDomains() {
    for (const CurveEntry& entry : kCatalogue)
        if (entry.vector != VectorCurve::kNone && entry.domain.low != -entry.domain.high) return false;
    return true;
}
static_assert(VectorFormsHaveSymmetricDomains(), "a vector form's domain is symmetric");

}  // namespace

const CurveEntry& CurveEntryOf(CurveId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < sizeof kCatalogue / sizeof kCatalogue[0] ? kCatalogue[index] : kCatalogue[0];
}

void TransferCurve::operator()(float* channels, float gamma) const {
    if (!function_) boost::throw_exception(boost::bad_function_call());
    LimitToDomain(channels, CurveEntryOf(id_).domain);
    function_(channels, gamma);
}

TransferCurve TransferCurveForId(CurveId id) { return {CurveEntryOf(id).scalar, CurveEntryOf(id).id}; }

}  // namespace CSC
