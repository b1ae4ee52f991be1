// The curve catalogue: each curve once, with its scalar function, its portable loop over many
// pixels and its vector form. Adding a curve is one enum value and one line here.
#include "converters/TransferCurve.h"

#include <boost/function/function_base.hpp>

#include "converters/TransferFormulas.h"

namespace CSC {
namespace {

using namespace curves;

// The scalar function over many pixels, with the function known to the compiler.
template <TransferCurveFunction F>
void EachPixel(float* pixels, int count, float gamma) {
    // A pixel is four floats, so pixel 2 starts at float 8.
    for (int i = 0; i < count; ++i) F(pixels + 4 * i, gamma);
}
void NoPixels(float*, int, float) {}

// Takes the scalar function and the row loop from the same F, so the two cannot drift apart. A
// curve given no vector form gets VectorCurve::kNone.
template <TransferCurveFunction F>
constexpr CurveEntry Curve(CurveId id, VectorCurve vector = VectorCurve::kNone) {
    return {id, F, EachPixel<F>, vector};
}

// Indexed directly by CurveId, so a line's position matters. The first two are written out by
// hand: kNone has no functions at all, and kIdentity pairs its scalar function with the empty loop
// instead of EachPixel.
constexpr CurveEntry kCatalogue[] = {
    {CurveId::kNone, nullptr, nullptr, VectorCurve::kNone},
    {CurveId::kIdentity, Identity, NoPixels, VectorCurve::kSkip},
    Curve<EachChannel<PowerDecode>>(CurveId::kPowerDecode, VectorCurve::kPowerDecode),
    Curve<EachChannel<PowerEncode>>(CurveId::kPowerEncode, VectorCurve::kPowerEncode),
    Curve<EachChannel<St428Decode>>(CurveId::kSt428Decode),
    Curve<EachChannel<St428Encode>>(CurveId::kSt428Encode),
    Curve<EachChannel<SrgbDecode>>(CurveId::kSrgbDecode, VectorCurve::kSrgbDecode),
    Curve<EachChannel<SrgbEncode>>(CurveId::kSrgbEncode, VectorCurve::kSrgbEncode),
    Curve<PqEotf3>(CurveId::kPqEotf, VectorCurve::kPqEotf),
    Curve<PqInverseEotf3>(CurveId::kPqInverseEotf, VectorCurve::kPqInverseEotf),
    Curve<PqSceneDecode3>(CurveId::kPqSceneDecode),
    Curve<PqSceneEncode3>(CurveId::kPqSceneEncode),
    Curve<PqOotf3>(CurveId::kPqOotf),
    Curve<HlgDisplayDecode3>(CurveId::kHlgDisplayDecode),
    Curve<HlgDisplayEncode3>(CurveId::kHlgDisplayEncode),
    Curve<HlgInverseOetf3>(CurveId::kHlgInverseOetf),
    Curve<HlgOetf3>(CurveId::kHlgOetf),
    Curve<HlgInverseOotf3>(CurveId::kHlgInverseOotf),
    Curve<EachChannel<SLog2Decode>>(CurveId::kSLog2Decode),
    Curve<EachChannel<SLog2Encode>>(CurveId::kSLog2Encode),
    Curve<EachChannel<SLog3Decode>>(CurveId::kSLog3Decode),
    Curve<EachChannel<SLog3Encode>>(CurveId::kSLog3Encode),
    Curve<EachChannel<VLogDecode>>(CurveId::kVLogDecode),
    Curve<EachChannel<VLogEncode>>(CurveId::kVLogEncode),
    Curve<EachChannel<CanonLog2Decode>>(CurveId::kCanonLog2Decode),
    Curve<EachChannel<CanonLog2Encode>>(CurveId::kCanonLog2Encode),
    Curve<EachChannel<CanonLog3Decode>>(CurveId::kCanonLog3Decode),
    Curve<EachChannel<CanonLog3Encode>>(CurveId::kCanonLog3Encode),
    Curve<EachChannel<CanonLogDecode>>(CurveId::kCanonLogDecode),
    Curve<EachChannel<CanonLogEncode>>(CurveId::kCanonLogEncode),
    Curve<PqInverseOotf3>(CurveId::kPqInverseOotf),
    Curve<HlgOotf3>(CurveId::kHlgOotf),
};

// The count is compared first, so a missing or extra line fails at once; then each id must equal
// its index. Swapping the lines at 2 and 3 would put id 3 at index 2 and stop the build.
constexpr bool EveryIdInItsPlace() {
    if (sizeof kCatalogue / sizeof kCatalogue[0] != static_cast<std::size_t>(CurveId::kCount)) return false;
    for (std::size_t i = 0; i < sizeof kCatalogue / sizeof kCatalogue[0]; ++i)
        if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
    return true;
}
static_assert(EveryIdInItsPlace(), "the catalogue lists every curve once, in the order of CurveId");

}  // namespace

// An id past the end, or a negative one, which the unsigned cast makes huge, gets the kNone entry
// instead of reading outside the table.
const CurveEntry& CurveEntryOf(CurveId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < sizeof kCatalogue / sizeof kCatalogue[0] ? kCatalogue[index] : kCatalogue[0];
}

// Runs one pixel. The kNone entry has a null function, so calling its curve throws instead of
// jumping through a null pointer.
void TransferCurve::operator()(float* channels, float gamma) const {
    if (!function_) boost::throw_exception(boost::bad_function_call());
    function_(channels, gamma);
}

// The id is taken from the entry, not the argument, so an unknown id comes back as kNone, matching
// its null function.
TransferCurve TransferCurveForId(CurveId id) { return {CurveEntryOf(id).scalar, CurveEntryOf(id).id}; }

}  // namespace CSC
