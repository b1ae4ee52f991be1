// SPDX-License-Identifier: BSD-3-Clause
// Row operations of the renderer colour spaces: B G R A float rows between display-referred
// BT.709 (BT.1886, gamma 2.4) and each class's encoding, with an extra linear-light matrix.
// Every curve is extended to negative values with odd symmetry; alpha is never touched.
//
// Linear light stays within plus or minus 2^32 (cd/m² on the PQ and HLG side), the limit of the
// model converters' curves, whose results these rows stand in for: codes are taken to the codes
// of that light before they are decoded, and light to the limit before it is encoded, at the
// edges of those curves' domains. So nothing on the way comes near the largest float, and no
// infinity (or NaN from one) can arise from finite values. Each limit sits in a step that looks
// at |x| anyway, where it costs one minimum; the encodes' limits only in rows whose matrix can
// take the decoded light beyond them (which the model converters' rows, but for HLG, never do).
//
// A row is taken in chunks of 64 pixels, turned into planes, run through a series of short
// passes and turned back. Each pass runs one step of the chain (a logarithm, an exponential, the
// matrix, a table) on eight pixels at a time, their three channels in lockstep. The
// kernels are bound by how many vector instructions the processor has in flight: one long chain
// per pass leaves it waiting on latency, while short passes let it overlap consecutive groups.
// They are compiled three times, from the same templates: sixteen pixels a step for AVX-512,
// eight for AVX2 with FMA, and eight for the baseline instruction set; each call runs the widest
// that zel::UsableInstructionSet allows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderer.h"
#include "renderer_internal.h"
#include "lightlimits.h"
#include "simd_curves.h"
#include "zelcore.h"

namespace {

using namespace ir_simd;

// SMPTE ST 2084 constants.
constexpr float kPQ_m1 = 2610.0f / 16384.0f;
constexpr float kPQ_m2 = 2523.0f / 4096.0f * 128.0f;
constexpr float kPQ_c1 = 3424.0f / 4096.0f;
constexpr float kPQ_c2 = 2413.0f / 4096.0f * 32.0f;
constexpr float kPQ_c3 = 2392.0f / 4096.0f * 32.0f;
constexpr float kPQPeak = 10000.0f;  // cd/m² at code 1

// ITU-R BT.2100 Table 5: HLG OETF constants, and the OOTF for a 1000 cd/m² display (gamma 1.2).
constexpr float kHLG_a = 0.17883277f;
constexpr float kHLG_b = 0.28466892f;  // 1 - 4a
constexpr float kHLG_c = 0.55991073f;  // 0.5 - a ln(4a)
constexpr float kHLGPeak = 1000.0f;
constexpr float kHLGGamma = 1.2f;
// ITU-R BT.2100 Table 5: luminance of BT.2020 RGB.
constexpr float kYr = 0.2627f, kYg = 0.6780f, kYb = 0.0593f;

constexpr float kLog2e = 1.44269504088896341f;

// The limit of linear light, and the codes of it, are the model converters' curve edges: for
// BT.1886 that of every gamma law, for PQ and HLG (through the OOTF, on grey) the last float code
// whose light is within it.
using zel::kGammaLawCodeLimit;
using zel::kHLGDisplayCodeLimit;
using zel::kLightLimit;
using zel::kPQCodeLimit;
constexpr float kLn2 = 0.69314718055994531f;

// What a colour space prepared: the linear-light matrix on (R, G, B) and what it can do.
using Row = IR::RowConversion::Plan;

// The instruction sets the kernels are compiled for.
enum class Isa { kPortable, kAVX2, kAVX512 };

// Channel-wise curves over K vectors in lockstep (see simd_curves.h).
template <int K, class V>
IR_INLINE void SplitSign(V* x, IntOf<V>* sign) {
    IR_EACH {
        sign[k] = SignBits(x[k]);
        x[k] = Abs(x[k]);
    }
}
template <int K, class V>
IR_INLINE void RestoreSign(V* x, const IntOf<V>* sign) {
    IR_EACH x[k] = WithSign(x[k], sign[k]);
}
template <int K, class V>
IR_INLINE void Scale(V* x, float factor) {
    IR_EACH x[k] *= factor;
}
// Magnitudes to at most limit.
template <int K, class V>
IR_INLINE void Limit(V* x, float limit) {
    IR_EACH x[k] = Min(x[k], Splat<V>(limit));
}

// BT.1886 with black at 0: L = V^2.4, and its inverse. The decode runs at full float accuracy:
// the matrix that follows may cancel large terms, and its error is what the encode then sees.
// It runs in two passes on |V|, the range limits (NaN to the low one) on the input, where they
// replace those of the exp2: the code limit above; the sign goes back on afterwards.
template <int K, class V>
IR_INLINE void GammaDecodeLog(V* x) {
    IR_EACH x[k] = Min(Max(Abs(x[k]), Splat<V>(0x1p-50f)), Splat<V>(kGammaLawCodeLimit));
    Log2N<5, K>(x);
}
template <int K, class V>
IR_INLINE void GammaDecodeExp(V* x) {
    Exp2N<4, false, K, false>(x, 2.4f);
}

// The same as a function of w = log2(y), as a table of Chebyshev fits over w from -46 to 6,
// coefficients (highest degree first) in u = (w - centre) / width, which runs over [-0.5, 0.5].
// Below w = -46 (y < 1.4e-14) the curve is within 3.2e-6 of its value there. Chunks with a value
// of at least kPQTableTop (w > 5.97) take the formula. The segments are as many as a look-up of
// one permute reaches: four, in one 128-bit lane, for the eight-lane kernels (an in-lane permute
// costs far less than a cross-lane one there), sixteen for AVX-512, where the lower degree saves
// two look-ups and two steps a value.
template <int kSegments>
struct PQEncodeTable;
// Four fits of degree 6 over 13 units: largest error 5.9e-6, and 1e-8 at the 203 cd/m² white.
template <>
struct PQEncodeTable<4> {
    static constexpr int kDegree = 6;
    static constexpr float kWidth = 13.0f;
    static constexpr float c[kDegree + 1][4] = {
        {0.000342218293f, 0.0056085838f, 0.0698586926f, -0.0394011028f},
        {0.000391595619f, 0.0282443631f, -0.0734966025f, 0.022685146f},
        {0.000245817413f, 0.0446505845f, -0.201827541f, 0.120401591f},
        {0.000180641349f, 0.0399525054f, 0.0943738967f, -0.220951661f},
        {0.000120673365f, 0.0238335524f, 0.48479417f, -0.144683525f},
        {5.5960063e-05f, 0.00910047069f, 0.443526417f, 0.955237806f},
        {1.58665516e-05f, 0.00171927735f, 0.1425744f, 0.963487148f},
    };
};
// Sixteen fits of degree 4 over 3.25 units: largest error 2.9e-7 (float arithmetic included).
template <>
struct PQEncodeTable<16> {
    static constexpr int kDegree = 4;
    static constexpr float kWidth = 3.25f;
    static constexpr float c[kDegree + 1][16] = {
        {1.4049499e-07f, 5.16836622e-07f, 2.0518462e-06f, 8.36740037e-06f, 3.2358992e-05f, 0.000106185755f,
         0.000256270112f, 0.00036739037f, 0.000124247454f, -0.000507309916f, -0.000921399216f, -0.000662948529f,
         -5.16961773e-05f, 0.000382730883f, 0.000477273279f, 0.000362652558f},
        {4.89375395e-07f, 1.64298501e-06f, 6.10346069e-06f, 2.41987309e-05f, 9.61359619e-05f, 0.000350287446f,
         0.00105498719f, 0.00235991366f, 0.00350154424f, 0.0027898578f, -0.000253729522f, -0.00362602528f,
         -0.00507031102f, -0.00429973518f, -0.00248320471f, -0.000765876204f},
        {1.39931444e-06f, 4.16049488e-06f, 1.39976819e-05f, 5.21056318e-05f, 0.000204562908f, 0.000787102967f,
         0.00271549914f, 0.0077007832f, 0.0167802628f, 0.0269771852f, 0.0312805176f, 0.0251483656f, 0.0113698449f,
         -0.00320303952f, -0.0134874918f, -0.0182226673f},
        {3.19701417e-06f, 8.21153117e-06f, 2.42719252e-05f, 8.18647459e-05f, 0.000304430549f, 0.00117353012f,
         0.00432778429f, 0.0140803084f, 0.0379593447f, 0.0820618719f, 0.141878039f, 0.200033158f, 0.23727642f,
         0.245036557f, 0.227418795f, 0.194842622f},
        {5.22536948e-06f, 1.04826995e-05f, 2.51388428e-05f, 7.20787284e-05f, 0.000240674752f, 0.000885268499f,
         0.0033202183f, 0.0116979294f, 0.0361955687f, 0.0944823846f, 0.205719113f, 0.377706796f, 0.59868145f,
         0.84228307f, 1.08022821f, 1.29214358f},
    };
};
constexpr float kPQTableLow = -46.0f;
constexpr float kPQTableTop = 63.0f;

// Entry (index mod 4) of the four-entry table repeated in both halves of table: only the two low
// bits of each index count, in both variants.
#if defined(__clang__)
// Clang checks asm operands against the helper's own target, and an AVX-only helper could not
// inline into the shared passes; its builds (the fuzzers) take the element-wise look-up.
template <Isa, class V>
IR_INLINE V LookUp4(V table, IntOf<V> index) {
    V r;
    for (int k = 0; k < kLanesOf<V>; ++k) r[k] = table[index[k] & 3];
    return r;
}
#else
template <Isa isa, class V>
IR_INLINE V LookUp4(V table, IntOf<V> index) {
    if constexpr (isa == Isa::kAVX2) {
        V r;
        asm("vpermilps %2, %1, %0" : "=x"(r) : "x"(table), "x"(index));
        return r;
    } else {
        return __builtin_shuffle(table, index);  // the table repeats every four entries
    }
}
#endif

// The entries of a table of one entry per lane at the indices (each in [0, lanes)).
#if defined(__clang__)
template <class V>
IR_INLINE V LookUpLanes(const float* table, IntOf<V> index) {
    V r;
    for (int k = 0; k < kLanesOf<V>; ++k) r[k] = table[index[k]];
    return r;
}
#else
template <class V>
IR_INLINE V LookUpLanes(const float* table, IntOf<V> index) {
    return __builtin_shuffle(Load<V>(table), index);
}
#endif

// The table on w = log2(y) (PQEncodeLog gives it), y in [0, kPQTableTop).
template <int K, Isa isa, class V>
IR_INLINE void PQEncodeFromLog(V* x) {
    using Table = PQEncodeTable<kLanesOf<V> == 16 ? 16 : 4>;
    constexpr int kDegree = Table::kDegree;
    // v is the position in segments, less 0.5: adding 1.5 * 2^23 rounds it to the nearest segment
    // n and leaves n in the low bits, which are all the look-up reads; u = v - n.
    const V shifter = Splat<V>(12582912.0f);
    V u[K];
    IntOf<V> segment[K];
    IR_EACH {
        const V v = Max(x[k] * (1.0f / Table::kWidth) + (-kPQTableLow / Table::kWidth - 0.5f), Splat<V>(-0.5f));
        const V shifted = v + shifter;
        segment[k] = (IntOf<V>)shifted;
        u[k] = v - (shifted - shifter);
    }
    if constexpr (kLanesOf<V> == 16) {
        IR_EACH x[k] = LookUpLanes<V>(Table::c[0], segment[k] & 15);
        for (int i = 1; i <= kDegree; ++i) IR_EACH x[k] = x[k] * u[k] + LookUpLanes<V>(Table::c[i], segment[k] & 15);
    } else {
        V table[kDegree + 1];
        for (int i = 0; i <= kDegree; ++i)
            for (int j = 0; j < kLanesOf<V>; ++j) table[i][j] = Table::c[i][j % 4];
        IR_EACH x[k] = LookUp4<isa>(table[0], segment[k]);
        for (int i = 1; i <= kDegree; ++i) IR_EACH x[k] = x[k] * u[k] + LookUp4<isa>(table[i], segment[k]);
    }
}
template <int K, class V>
IR_INLINE void PQEncodeLog(V* x) {
    Log2N<4, K>(x);
}

// Directly from the formula, for chunks with a value above the table.
template <int K, bool kLimitLight, class V>
IR_INLINE void PQEncodeFormula(V* x) {
    IntOf<V> sign[K];
    SplitSign<K>(x, sign);
    if (kLimitLight) Limit<K>(x, kLightLimit / kPQPeak);
    Log2N<5, K>(x);
    Scale<K>(x, kPQ_m1);
    Exp2N<5, false, K>(x);  // t = y^m1
    IR_EACH x[k] = Log2NearOne((kPQ_c1 + kPQ_c2 * x[k]) / (1.0f + kPQ_c3 * x[k])) * kPQ_m2;
    Exp2N<6, false, K>(x);
    RestoreSign<K>(x, sign);
}

// ST 2084 EOTF, y = L / 10000 of a code in [0, 1], as a table of segments on the code's float
// exponent, as many as a vector has lanes, so that the look-up of a coefficient is one permute:
// sixteen segments of one octave for AVX-512, eight of two octaves otherwise. With k octaves a
// segment, segment s >= 1 covers [2^(ks-16), 2^(ks-16+k)) and segment 0 everything below 2^(k-16)
// (down to black); each holds a Chebyshev fit to y^(1/4) in v = code 2^(16-ks) - (1 + 2^k) / 2,
// which is exact in float and runs over [-(2^k - 1) / 2, (2^k - 1) / 2] (from -(1 + 2^k) / 2 in
// segment 0). Two squarings give y: the fourth root keeps the value in a segment within a factor
// 3.2 per octave, where y itself spans a factor 100 and its polynomial would lose digits to
// cancellation. Relative error of y from 2^(k-16) up: 5.4e-7 (degree 8, one octave) and 1.7e-6
// (degree 10, two octaves); below, y < 6.4e-12 and its BT.1886 code (at a 203 cd/m² white) is
// within 1e-6. Coefficients highest degree first.
template <int kSegments>
struct PQDecodeTable;
template <>
struct PQDecodeTable<16> {
    static constexpr int kOctaves = 1, kDegree = 8;
    static constexpr float c[kDegree + 1][16] = {
        {0.000475676003f, -1.76124183e-06f, -2.50368134e-06f, -3.37693496e-06f, -4.43081808e-06f, -5.72717727e-06f,
         -7.34702826e-06f, -9.39943129e-06f, -1.2033358e-05f, -1.54534118e-05f, -1.99389815e-05f, -2.58619966e-05f,
         -3.36859775e-05f, -4.389678e-05f, -5.57498388e-05f, 0.0035290774f},
        {0.00146282278f, 3.24346001e-06f, 4.54885412e-06f, 6.09331028e-06f, 7.96516179e-06f, 1.0275583e-05f,
         1.3171204e-05f, 1.6850141e-05f, 2.15834789e-05f, 2.77433628e-05f, 3.58359466e-05f, 4.6527879e-05f,
         6.06286376e-05f, 7.89471669e-05f, 0.000107799329f, 0.00844910275f},
        {0.00111372583f, -5.15067995e-06f, -7.0894007e-06f, -9.40382961e-06f, -1.22274505e-05f, -1.5731539e-05f,
         -2.01441981e-05f, -2.57752417e-05f, -3.30494404e-05f, -4.25488543e-05f, -5.5058521e-05f, -7.1590257e-05f,
         -9.33060219e-05f, -0.000120933371f, -0.000119323435f, 0.0168123636f},
        {-0.000352124975f, 1.02592339e-05f, 1.39358826e-05f, 1.83561369e-05f, 2.37783843e-05f, 3.05385984e-05f,
         3.90873647e-05f, 5.00388342e-05f, 6.42353989e-05f, 8.28268239e-05f, 0.00010734536f, 0.000139710857f,
         0.000182038115f, 0.000238520908f, 0.000506313692f, 0.0385830924f},
        {-0.000572844932f, -2.18901641e-05f, -2.93561789e-05f, -3.84024861e-05f, -4.95692148e-05f, -6.3567808e-05f,
         -8.13588631e-05f, -0.000104255254f, -0.000134054761f, -0.000173189168f, -0.000224821604f, -0.000292626384f,
         -0.000378496479f, -0.000448576873f, 0.000577688799f, 0.083750613f},
        {3.60207559e-05f, 5.09676393e-05f, 6.74198673e-05f, 8.75543046e-05f, 0.000112616144f, 0.000144268153f,
         0.000184769931f, 0.000237210945f, 0.00030579124f, 0.000396102289f, 0.00051540503f, 0.000674488663f,
         0.000911224284f, 0.00157819537f, 0.00785843283f, 0.181351975f},
        {-3.81139544e-05f, -0.000142960183f, -0.000186486141f, -0.000240502966f, -0.000308556337f, -0.000395416107f,
         -0.000507487741f, -0.000653111201f, -0.000842047972f, -0.0010814945f, -0.00135833281f, -0.0015642771f,
         -0.00115244405f, 0.00277290074f, 0.0305039082f, 0.357818633f},
        {0.000529725919f, 0.000690153975f, 0.000895850768f, 0.00116348884f, 0.00151908235f, 0.00200249488f,
         0.00267707394f, 0.00364775793f, 0.00509717036f, 0.00736281835f, 0.0111172246f, 0.017837612f, 0.0312249605f,
         0.0624775775f, 0.15723823f, 0.642207861f},
        {0.00133423798f, 0.00196598633f, 0.00278598536f, 0.00385022839f, 0.00523572136f, 0.00705311028f, 0.00946558826f,
         0.0127217053f, 0.0172151364f, 0.0236003175f, 0.0330333672f, 0.0477238931f, 0.0723670647f, 0.118567258f,
         0.222632602f, 0.55998981f},
    };
};
template <>
struct PQDecodeTable<8> {
    static constexpr int kOctaves = 2, kDegree = 10;
    static constexpr float c[kDegree + 1][8] = {
        {9.11613427e-07f, -1.2069659e-08f, -2.11412221e-08f, -3.49569511e-08f, -5.7267652e-08f, -9.50528332e-08f,
         -1.60827739e-07f, -2.84316997e-08f},
        {2.89879358e-06f, 3.44331212e-08f, 5.99110734e-08f, 9.88975017e-08f, 1.62094452e-07f, 2.69436555e-07f,
         4.56278883e-07f, 2.01324679e-06f},
        {-4.29849933e-06f, -2.48932164e-08f, -4.12644034e-08f, -6.72993536e-08f, -1.10785628e-07f, -1.86294969e-07f,
         -3.17317955e-07f, 4.40678787e-06f},
        {-1.63531568e-05f, 7.98651101e-08f, 1.31990703e-07f, 2.15298499e-07f, 3.55054681e-07f, 5.98273118e-07f,
         1.01794512e-06f, 2.65845265e-05f},
        {6.98017266e-06f, -4.33088189e-07f, -7.31080718e-07f, -1.19941399e-06f, -1.97531426e-06f, -3.31270735e-06f,
         -5.61172328e-06f, 0.000119501892f},
        {3.23712266e-05f, 1.40013151e-06f, 2.34698973e-06f, 3.84813347e-06f, 6.35289007e-06f, 1.0684148e-05f,
         1.81466821e-05f, 0.000664070481f},
        {-8.88576596e-06f, -4.63586548e-06f, -7.70292536e-06f, -1.26278792e-05f, -2.09281679e-05f, -3.53106516e-05f,
         -5.70011616e-05f, 0.00298167928f},
        {-1.24279832e-05f, 1.76509384e-05f, 2.91552569e-05f, 4.78864495e-05f, 7.97673856e-05f, 0.000135395851f,
         0.000278055231f, 0.0146775255f},
        {-4.49214967e-05f, -8.10360725e-05f, -0.000133352863f, -0.000219968817f, -0.000364915439f, -0.000551773119f,
         0.000343666266f, 0.0620040074f},
        {0.000390637899f, 0.00065149396f, 0.00111597229f, 0.00201324187f, 0.00399530306f, 0.0093838945f, 0.030710334f,
         0.246367782f},
        {0.00178334443f, 0.00354278623f, 0.00652523618f, 0.011764776f, 0.021685062f, 0.0431548841f, 0.103094488f,
         0.419260979f},
    };
};

// y of codes in [0, 1].
template <int K, class V>
IR_INLINE void PQDecodeFromTable(V* x) {
    using I = IntOf<V>;
    using Table = PQDecodeTable<kLanesOf<V>>;
    constexpr int kOctaves = Table::kOctaves, kLast = kLanesOf<V> - 1;
    I segment[K];
    V v[K];
    IR_EACH {
        const I octave = ((I)x[k] >> 23) - (127 - 16);  // 0 for [2^-16, 2^-15)
        const I s = octave >> (kOctaves - 1);
        segment[k] = s < 0 ? 0 : s > kLast ? kLast : s;
        v[k] = x[k] * (V)((127 + 16 - kOctaves * segment[k]) << 23) - (1 + (1 << kOctaves)) * 0.5f;
    }
    IR_EACH x[k] = LookUpLanes<V>(Table::c[0], segment[k]);
    for (int i = 1; i <= Table::kDegree; ++i) IR_EACH x[k] = x[k] * v[k] + LookUpLanes<V>(Table::c[i], segment[k]);
    IR_EACH {
        x[k] *= x[k];
        x[k] *= x[k];
    }
}

// Directly from the formula, for chunks with a code above 1 (up to the pole near 1.99). Bright
// codes make c2 - c3 code^(1/m2) a small difference of large terms, so both terms are formed from
// d = code^(1/m2) - 1, computed directly: numerator (1 - c1) + d, denominator (c2 - c3) - c3 d.
template <class V>
IR_INLINE V PowerOfTwoMinusOne(V s) {
    // Chebyshev fit of (2^s - 1) / s on [-0.262, 0.0135], relative error 6.9e-10.
    V p = Splat<V>(0.001241441994f);
    p = p * s + 0.009599048004f;
    p = p * s + 0.05550260746f;
    p = p * s + 0.2402264772f;
    p = p * s + 0.6931471808f;
    return p * s;
}

// In three steps on |code|: log2, the rational on it, then the power 1 / m1.
template <int K, class V>
IR_INLINE void PQDecodeRatio(V* x) {
    IR_EACH {
        // Codes below c1^m2 (s < log2 c1) decode to 0; above about 1.99 the curve has its pole.
        const V s = Min(Max(x[k] * (1.0f / kPQ_m2), Splat<V>(-0.262f)), Splat<V>(0.0135f));
        const V d = PowerOfTwoMinusOne(s);
        const V numerator = Max((1.0f - kPQ_c1) + d, Splat<V>(0.0f));
        const V denominator = Max((kPQ_c2 - kPQ_c3) - kPQ_c3 * d, Splat<V>(1e-30f));
        x[k] = numerator / denominator;
    }
}
template <int K, class V>
IR_INLINE void PQDecodePower(V* x) {
    Log2N<6, K>(x);
    Exp2N<5, true, K>(x, 1.0f / kPQ_m1);
}

// BT.2100 HLG OETF of |e| with the sign kept; kSigned false: no value has its sign bit set.
template <int K, bool kSigned, class V>
IR_INLINE void HLGOETF(V* x) {
    IntOf<V> sign[K];
    V high[K];
    if (kSigned) SplitSign<K>(x, sign);
    IR_EACH high[k] = Max(12.0f * x[k] - kHLG_b, Splat<V>(1e-30f));
    Log2N<4, K>(high);
    IR_EACH x[k] = Select(x[k] <= (1.0f / 12.0f), Sqrt(3.0f * x[k]), (kHLG_a * kLn2) * high[k] + kHLG_c);
    if (kSigned) RestoreSign<K>(x, sign);
}

// The code limit applies to the exponential's argument, which the exp2 limits anyway: beyond
// it the codes take the exponential branch with the edge's argument, which is the edge's result.
template <int K, class V>
IR_INLINE void HLGInverseOETF(V* x) {
    constexpr float kScale = kLog2e / kHLG_a;
    IntOf<V> sign[K];
    V high[K];
    SplitSign<K>(x, sign);
    IR_EACH high[k] = (x[k] - kHLG_c) * kScale;
    Exp2N<5, true, K>(high, 1.0f, (kHLGDisplayCodeLimit - kHLG_c) * kScale);
    IR_EACH x[k] = Select(x[k] <= 0.5f, x[k] * x[k] * (1.0f / 3.0f), (high[k] + kHLG_b) * (1.0f / 12.0f));
    RestoreSign<K>(x, sign);
}

template <class V>
IR_INLINE void ApplyMatrix(V* x, const V* m) {
    const V r = m[0] * x[0] + m[1] * x[1] + m[2] * x[2];
    const V g = m[3] * x[0] + m[4] * x[1] + m[5] * x[2];
    const V b = m[6] * x[0] + m[7] * x[1] + m[8] * x[2];
    x[0] = r, x[1] = g, x[2] = b;
}

enum class Op { kGammaToGamma, kGammaToPQ, kPQToGamma, kGammaToHLG, kHLGToGamma };

constexpr int kChunk = IR::RowConversion::kRunPixels;

// One chunk as planes: R, G, B (kPlane apart), alpha, and scratch planes.
constexpr int kPlane = kChunk;
struct ChunkPlanes {
    alignas(64) float rgb[3 * kPlane];
    alignas(64) float a[kChunk];
    alignas(64) float factor[kChunk];    // per-pixel luminance factor of the HLG OOTF
    alignas(64) float high[3 * kPlane];  // the input values, or signs a curve over several passes puts back
};

// One vector of pixels per step of a pass: its three channels run in lockstep. That keeps every
// pass within the sixteen vector registers of AVX2; the passes are short enough for the processor
// to overlap consecutive steps by itself.
constexpr int kLanes = 3;

// x[channel] of the pixels from i on, from or to three planes.
template <class V>
IR_INLINE void LoadLanes(const float* planes, int i, V* x) {
    for (int ch = 0; ch < 3; ++ch) x[ch] = Load<V>(planes + ch * kPlane + i);
}
template <class V>
IR_INLINE void StoreLanes(float* planes, int i, const V* x) {
    for (int ch = 0; ch < 3; ++ch) Store(planes + ch * kPlane + i, x[ch]);
}

// Curves extended with odd symmetry over several passes: the first takes |x| and keeps the sign
// bits in c.high, the last puts them back.
template <class V>
IR_INLINE void KeepSigns(ChunkPlanes& c, int i, V* x) {
    V sign[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        sign[k] = (V)SignBits(x[k]);
        x[k] = Abs(x[k]);
    }
    StoreLanes(c.high, i, sign);
}
template <class V>
IR_INLINE void RestoreSigns(const ChunkPlanes& c, int i, V* x) {
    V sign[kLanes];
    LoadLanes(c.high, i, sign);
    for (int k = 0; k < kLanes; ++k) x[k] = WithSign(x[k], (IntOf<V>)sign[k]);
}

// Runs f(x, i) on the R, G, B planes, one vector of pixels at a time, in place.
template <class V, class F>
IR_INLINE void Pass(ChunkPlanes& c, F f) {
    for (int i = 0; i < kChunk; i += kLanesOf<V>) {
        V x[kLanes];
        LoadLanes(c.rgb, i, x);
        f(x, i);
        StoreLanes(c.rgb, i, x);
    }
}

// What a pass saw of its values: the largest magnitude and the OR of the sign bits, each where
// the next pass needs it. The magnitude is kept as its bits, whose integer order is that of the
// magnitudes with NaN above all: a NaN cannot hide a larger value of the chunk (which this file's
// float comparisons, built for finite values, could), so the chunk still takes the path its other
// values need.
template <class V>
struct Extent {
    IntOf<V> largest = {};
    IntOf<V> signs = {};
    void Include(V magnitude) {
        const IntOf<V> bits = (IntOf<V>)magnitude;
        largest = bits > largest ? bits : largest;
    }
    bool AnyAbove(float value) const { return AnyLane(largest > BitsOf(value)); }
    bool AnyAtLeast(float value) const { return AnyLane(largest >= BitsOf(value)); }

private:
    static std::int32_t BitsOf(float value) {
        std::int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
};

// Turns the chunk's B G R A pixels into planes; the sign bits of R, G and B, and with kLargest
// their largest magnitude. With kDecodeLog the R, G, B planes get the first step of the BT.1886
// decode instead, and c.high the values themselves, for their signs.
template <class V, bool kDecodeLog, bool kLargest>
IR_INLINE Extent<V> SplitIn(const float* source, ChunkPlanes& c) {
    constexpr int W = kLanesOf<V>;
    Extent<V> e;
    for (int i = 0; i < kChunk; i += W) {
        const float* p = source + 4 * i;
        V v0 = Load<V>(p), v1 = Load<V>(p + W), v2 = Load<V>(p + 2 * W), v3 = Load<V>(p + 3 * W);
        Transpose(v0, v1, v2, v3);
        Store(c.a + i, v3);
        V x[kLanes] = {v2, v1, v0};
        e.signs |= (IntOf<V>)v0 | (IntOf<V>)v1 | (IntOf<V>)v2;
        if (kLargest)
            for (int k = 0; k < kLanes; ++k) e.Include(Abs(x[k]));
        if (kDecodeLog) {
            StoreLanes(c.high, i, x);
            GammaDecodeLog<kLanes>(x);
        }
        StoreLanes(c.rgb, i, x);
    }
    return e;
}

// The last pass runs f and writes the B G R A pixels.
template <class V, class F>
IR_INLINE void LastPass(ChunkPlanes& c, float* destination, F f) {
    constexpr int W = kLanesOf<V>;
    for (int i = 0; i < kChunk; i += W) {
        V x[kLanes];
        LoadLanes(c.rgb, i, x);
        f(x, i);
        V v0 = x[2], v1 = x[1], v2 = x[0], v3 = Load<V>(c.a + i);
        Transpose(v0, v1, v2, v3);
        float* p = destination + 4 * i;
        Store(p, v0), Store(p + W, v1), Store(p + 2 * W, v2), Store(p + 3 * W, v3);
    }
}

// The rest of the BT.1886 decode of the planes after SplitIn.
template <class V>
IR_INLINE void DecodePasses(ChunkPlanes& c, bool negative) {
    if (negative) {
        Pass<V>(c, [&c](V* x, int i) IR_INLINE_LAMBDA {
            GammaDecodeExp<kLanes>(x);
            V value[kLanes];
            LoadLanes(c.high, i, value);
            for (int k = 0; k < kLanes; ++k) x[k] = WithSign(x[k], SignBits(value[k]));
        });
    } else {
        Pass<V>(c, [](V* x, int) IR_INLINE_LAMBDA { GammaDecodeExp<kLanes>(x); });
    }
}

// BT.1886 encode of the planes, written out as B G R A pixels.
template <class V, bool kLimitLight>
IR_INLINE void EncodePasses(ChunkPlanes& c, float* destination) {
    Pass<V>(c, [&c](V* x, int i) IR_INLINE_LAMBDA {
        KeepSigns(c, i, x);
        if (kLimitLight) Limit<kLanes>(x, kLightLimit);
        Log2N<6, kLanes>(x);
    });
    LastPass<V>(c, destination, [&c](V* x, int i) IR_INLINE_LAMBDA {
        Exp2N<5, false, kLanes>(x, 1.0f / 2.4f);
        RestoreSigns(c, i, x);
    });
}

// The matrix on the planes, tracking what the next pass needs to know. Nonnegative inputs
// through a nonnegative matrix stay nonnegative: then the largest value is the largest magnitude.
// With kLimitHLG the results are taken within the light limit here (HLG light is relative to its
// 1000 cd/m² peak): the HLG encode looks at the three channels together before it looks at the
// magnitude of any.
template <bool kLargest, bool kSigns, bool kLimitHLG, class V>
IR_INLINE Extent<V> MatrixPass(ChunkPlanes& c, const V* m) {
    constexpr float limit = kLightLimit / kHLGPeak;
    Extent<V> e;
    Pass<V>(c, [m, &e](V* x, int) IR_INLINE_LAMBDA {
        ApplyMatrix(x, m);
        if (kLimitHLG)
            for (int k = 0; k < kLanes; ++k) x[k] = Min(kSigns ? Max(x[k], Splat<V>(-limit)) : x[k], Splat<V>(limit));
        for (int k = 0; k < kLanes; ++k) {
            if (kLargest) e.Include(kSigns ? Abs(x[k]) : x[k]);
            if (kSigns) e.signs |= (IntOf<V>)x[k];
        }
    });
    return e;
}
template <bool kLargest, bool kLimitHLG, class V>
IR_INLINE Extent<V> MatrixPass(ChunkPlanes& c, const V* m, bool mayBeNegative) {
    return mayBeNegative ? MatrixPass<kLargest, true, kLimitHLG>(c, m) : MatrixPass<kLargest, false, kLimitHLG>(c, m);
}

// |Y|^exponent of every pixel of the chunk into c.factor, Y the BT.2020 luminance of R, G, B:
// all vectors in lockstep, a pass of its own so that the chains overlap.
template <class V>
IR_INLINE void LuminanceFactors(ChunkPlanes& c, float exponent) {
    constexpr int W = kLanesOf<V>, K = kChunk / W;
    const float* r = c.rgb;
    const float* g = c.rgb + kPlane;
    const float* b = c.rgb + 2 * kPlane;
    V y[K];
    IR_EACH y[k] = Abs(kYr * Load<V>(r + W * k) + kYg * Load<V>(g + W * k) + kYb * Load<V>(b + W * k));
    Log2N<4, K>(y);
    Exp2N<4, false, K>(y, exponent);
    IR_EACH Store(c.factor + W * k, y[k]);
}

template <class V>
IR_INLINE void ApplyFactors(const ChunkPlanes& c, int i, V* x) {
    const V f = Load<V>(c.factor + i);
    x[0] *= f, x[1] *= f, x[2] *= f;
}

template <Op op, Isa isa, bool kLimitLight, class V>
IR_INLINE void Process(const float* source, ChunkPlanes& c, float* destination, const V* m, const Row& row) {
    constexpr bool kFromGamma = op == Op::kGammaToGamma || op == Op::kGammaToPQ || op == Op::kGammaToHLG;
    const Extent<V> in = SplitIn<V, kFromGamma, op == Op::kPQToGamma>(source, c);
    const bool negativeInput = AnyLane(in.signs < 0);
    const bool mayBeNegative = negativeInput || !row.nonnegative;
    switch (op) {
        case Op::kGammaToGamma:
            DecodePasses<V>(c, negativeInput);
            MatrixPass<false, false, false>(c, m);
            EncodePasses<V, kLimitLight>(c, destination);
            break;
        case Op::kGammaToPQ: {
            DecodePasses<V>(c, negativeInput);
            const Extent<V> e = MatrixPass<true, false>(c, m, mayBeNegative);
            if (e.AnyAtLeast(kPQTableTop)) {
                LastPass<V>(c, destination,
                            [](V* x, int) IR_INLINE_LAMBDA { PQEncodeFormula<kLanes, kLimitLight>(x); });
            } else if (AnyLane(e.signs < 0)) {
                Pass<V>(c, [&c](V* x, int i) IR_INLINE_LAMBDA {
                    KeepSigns(c, i, x);
                    PQEncodeLog<kLanes>(x);
                });
                LastPass<V>(c, destination, [&c](V* x, int i) IR_INLINE_LAMBDA {
                    PQEncodeFromLog<kLanes, isa>(x);
                    RestoreSigns(c, i, x);
                });
            } else {
                Pass<V>(c, [](V* x, int) IR_INLINE_LAMBDA { PQEncodeLog<kLanes>(x); });
                LastPass<V>(c, destination, [](V* x, int) IR_INLINE_LAMBDA { PQEncodeFromLog<kLanes, isa>(x); });
            }
            break;
        }
        case Op::kPQToGamma:
            if (in.AnyAbove(1.0f)) {
                Pass<V>(c, [&c](V* x, int i) IR_INLINE_LAMBDA {
                    KeepSigns(c, i, x);
                    Limit<kLanes>(x, kPQCodeLimit);
                    Log2N<8, kLanes>(x);
                });
                Pass<V>(c, [](V* x, int) IR_INLINE_LAMBDA { PQDecodeRatio<kLanes>(x); });
                Pass<V>(c, [&c](V* x, int i) IR_INLINE_LAMBDA {
                    PQDecodePower<kLanes>(x);
                    RestoreSigns(c, i, x);
                });
            } else if (negativeInput) {
                Pass<V>(c, [](V* x, int) IR_INLINE_LAMBDA {
                    IntOf<V> sign[kLanes];
                    SplitSign<kLanes>(x, sign);
                    PQDecodeFromTable<kLanes>(x);
                    RestoreSign<kLanes>(x, sign);
                });
            } else {
                Pass<V>(c, [](V* x, int) IR_INLINE_LAMBDA { PQDecodeFromTable<kLanes>(x); });
            }
            Pass<V>(c, [m](V* x, int) IR_INLINE_LAMBDA { ApplyMatrix(x, m); });
            EncodePasses<V, kLimitLight>(c, destination);
            break;
        case Op::kGammaToHLG: {
            DecodePasses<V>(c, negativeInput);
            const Extent<V> e = MatrixPass<false, kLimitLight>(c, m, mayBeNegative);
            LuminanceFactors<V>(c, (1.0f - kHLGGamma) / kHLGGamma);
            if (AnyLane(e.signs < 0)) {
                LastPass<V>(c, destination, [&c](V* x, int i) IR_INLINE_LAMBDA {
                    ApplyFactors(c, i, x);
                    HLGOETF<kLanes, true>(x);
                });
            } else {
                LastPass<V>(c, destination, [&c](V* x, int i) IR_INLINE_LAMBDA {
                    ApplyFactors(c, i, x);
                    HLGOETF<kLanes, false>(x);
                });
            }
            break;
        }
        case Op::kHLGToGamma:
            Pass<V>(c, [](V* x, int) IR_INLINE_LAMBDA { HLGInverseOETF<kLanes>(x); });
            LuminanceFactors<V>(c, kHLGGamma - 1.0f);
            Pass<V>(c, [&c, m](V* x, int i) IR_INLINE_LAMBDA {
                ApplyFactors(c, i, x);
                ApplyMatrix(x, m);
            });
            EncodePasses<V, kLimitLight>(c, destination);
            break;
    }
}

constexpr int kPrefetchBytesAhead = 4096;
constexpr int kCacheLineBytes = 64;

template <Op op, Isa isa, bool kLimitLight, class V>
IR_INLINE void Chunks(const float* source, float* destination, int width, const Row& row) {
    V m[9];
    for (int i = 0; i < 9; ++i) m[i] = Splat<V>(row.matrix[i]);
    ChunkPlanes c;
    int x = 0;
    const bool inPlace = source == destination;
    for (; x + kChunk <= width; x += kChunk) {
        // The lines 4 KB ahead, read (and, into another row, written) soon: the rows run far
        // enough behind memory that the hardware prefetchers alone leave them waiting.
        const char* read = reinterpret_cast<const char*>(source + 4 * x) + kPrefetchBytesAhead;
        const char* write = reinterpret_cast<const char*>(destination + 4 * x) + kPrefetchBytesAhead;
        for (int line = 0; line < kChunk * 16; line += kCacheLineBytes) {
            __builtin_prefetch(read + line, 0, 3);
            if (!inPlace) __builtin_prefetch(write + line, 1, 3);
        }
        Process<op, isa, kLimitLight>(source + 4 * x, c, destination + 4 * x, m, row);
    }
    if (x < width) {
        alignas(64) float tail[4 * kChunk] = {};
        const std::size_t bytes = std::size_t(width - x) * 16;
        std::memcpy(tail, source + 4 * x, bytes);
        Process<op, isa, kLimitLight>(tail, c, tail, m, row);
        std::memcpy(destination + 4 * x, tail, bytes);
    }
}

template <Op op, Isa isa, class V>
IR_INLINE void RowBody(const float* source, float* destination, int width, const Row& row) {
    if (row.limitsLight)
        Chunks<op, isa, true, V>(source, destination, width, row);
    else
        Chunks<op, isa, false, V>(source, destination, width, row);
}

template <Op op>
void RowPortable(const float* source, float* destination, int width, const Row& row) {
    RowBody<op, Isa::kPortable, vf8>(source, destination, width, row);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define IR_HAVE_X86_KERNELS 1
template <Op op>
__attribute__((target("avx2,fma"))) void RowAVX2(const float* source, float* destination, int width, const Row& row) {
    RowBody<op, Isa::kAVX2, vf8>(source, destination, width, row);
}
template <Op op>
__attribute__((target("avx2,fma,avx512f,avx512dq"))) void RowAVX512(const float* source, float* destination, int width,
                                                                    const Row& row) {
    RowBody<op, Isa::kAVX512, vf16>(source, destination, width, row);
}
#endif

template <Op op>
ir_detail::RowKernel KernelOf(zel::InstructionSet set) {
#if defined(IR_HAVE_X86_KERNELS)
    switch (set) {
        case zel::InstructionSet::kAVX512:
            return RowAVX512<op>;
        case zel::InstructionSet::kAVX2:
            return RowAVX2<op>;
        case zel::InstructionSet::kScalar:
            break;
    }
#else
    (void)set;
#endif
    return RowPortable<op>;
}

// The largest light an operation's decode gives (that of its code limit: for BT.1886,
// 2756.40381^2.4 rounded up) and the light limit of its encode, in the row's units (PQ light
// relative to 10000 cd/m², HLG light to 1000).
constexpr double DecodedLightLimit(Op op) {
    return op == Op::kPQToGamma    ? double(kLightLimit) / kPQPeak
           : op == Op::kHLGToGamma ? double(kLightLimit) / kHLGPeak
                                   : 180643700.0;
}
constexpr double EncodedLightLimit(Op op) {
    return op == Op::kGammaToPQ    ? double(kLightLimit) / kPQPeak
           : op == Op::kGammaToHLG ? double(kLightLimit) / kHLGPeak
                                   : double(kLightLimit);
}

// primaries x scale x factor, in double, for the operation op.
IR::RowConversion Prepared(Op op, const IR::CSMatrix& primaries, const IR::CSMatrix& scale, double factor,
                           IR::RowSamples input, IR::RowSamples output) {
    Row row;
    row.operation = int(op);
    row.input = input;
    row.output = output;
    double gain = 0.0;  // the largest sum of a row's magnitudes
    for (int i = 0; i < 3; ++i) {
        double magnitudes = 0.0;
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += double(primaries.m[i * 3 + k]) * double(scale.m[k * 3 + j]);
            row.matrix[i * 3 + j] = float(s * factor);
            magnitudes += std::fabs(double(row.matrix[i * 3 + j]));
        }
        gain = std::max(gain, magnitudes);
    }
    row.limitsLight = !(gain * DecodedLightLimit(op) <= EncodedLightLimit(op));
    // By the sign bit: -0 counts as negative, as it turns a zero into -0 (and this file is built
    // without signed zeros, so no floating-point test would tell).
    row.nonnegative = std::all_of(row.matrix, row.matrix + 9, [](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (bits >> 31) == 0;
    });
    // Between two gamma encodings the identity leaves every code as it is.
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    row.copies = op == Op::kGammaToGamma && std::memcmp(row.matrix, identity, sizeof identity) == 0;
    return IR::RowConversion(row);
}

}  // namespace

ir_detail::RowKernel ir_detail::RowKernelFor(int operation, zel::InstructionSet set) {
    switch (static_cast<Op>(operation)) {
        case Op::kGammaToGamma:
            return KernelOf<Op::kGammaToGamma>(set);
        case Op::kGammaToPQ:
            return KernelOf<Op::kGammaToPQ>(set);
        case Op::kPQToGamma:
            return KernelOf<Op::kPQToGamma>(set);
        case Op::kGammaToHLG:
            return KernelOf<Op::kGammaToHLG>(set);
        case Op::kHLGToGamma:
            return KernelOf<Op::kHLGToGamma>(set);
    }
    return nullptr;
}

namespace IR {

// The base class: BT.1886 (gamma 2.4) on its own primaries.
RowConversion ColorSpace::Prepare(bool fromRec709, const CSMatrix& scale, RowSamples input, RowSamples output) const {
    return Prepared(Op::kGammaToGamma, fromRec709 ? fromRec709_ : toRec709_, scale, 1.0, input, output);
}
RowConversion PQColorSpace::Prepare(bool fromRec709, const CSMatrix& scale, RowSamples input, RowSamples output) const {
    return fromRec709 ? Prepared(Op::kGammaToPQ, fromRec709_, scale, 1.0 / kPQPeak, input, output)
                      : Prepared(Op::kPQToGamma, toRec709_, scale, kPQPeak, input, output);
}
RowConversion HLGColorSpace::Prepare(bool fromRec709, const CSMatrix& scale, RowSamples input,
                                     RowSamples output) const {
    return fromRec709 ? Prepared(Op::kGammaToHLG, fromRec709_, scale, 1.0 / kHLGPeak, input, output)
                      : Prepared(Op::kHLGToGamma, toRec709_, scale, kHLGPeak, input, output);
}

void ColorSpace::ConvertPixelsFromRec709(const float* source, float* destination, int width, bool,
                                         const CSMatrix& scale) const {
    PrepareFromRec709(scale).Run(source, 0, destination, 0, width, 1);
}
void ColorSpace::ConvertPixelsToRec709(const float* source, float* destination, int width, bool,
                                       const CSMatrix& scale) const {
    PrepareToRec709(scale).Run(source, 0, destination, 0, width, 1);
}

void Rec709ColorSpace::ConvertPixelsFromRec709(const float* source, float* destination, int width, bool reserved,
                                               const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsFromRec709(source, destination, width, reserved, scale);
}
void Rec709ColorSpace::ConvertPixelsToRec709(const float* source, float* destination, int width, bool reserved,
                                             const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsToRec709(source, destination, width, reserved, scale);
}
void Rec2020ColorSpace::ConvertPixelsFromRec709(const float* source, float* destination, int width, bool reserved,
                                                const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsFromRec709(source, destination, width, reserved, scale);
}
void Rec2020ColorSpace::ConvertPixelsToRec709(const float* source, float* destination, int width, bool reserved,
                                              const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsToRec709(source, destination, width, reserved, scale);
}
void PQColorSpace::ConvertPixelsFromRec709(const float* source, float* destination, int width, bool reserved,
                                           const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsFromRec709(source, destination, width, reserved, scale);
}
void PQColorSpace::ConvertPixelsToRec709(const float* source, float* destination, int width, bool reserved,
                                         const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsToRec709(source, destination, width, reserved, scale);
}
void HLGColorSpace::ConvertPixelsFromRec709(const float* source, float* destination, int width, bool reserved,
                                            const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsFromRec709(source, destination, width, reserved, scale);
}
void HLGColorSpace::ConvertPixelsToRec709(const float* source, float* destination, int width, bool reserved,
                                          const CSMatrix& scale) const {
    ColorSpace::ConvertPixelsToRec709(source, destination, width, reserved, scale);
}

}  // namespace IR

// V U Y A to B G R A with BT.2020 luma weights (ITU-R BT.2020-2 Table 4), chroma centred on 0.
void ir_detail::Bt2020YuvToRgbRow(const float* source, float* destination, int width) {
    if (source == nullptr || destination == nullptr || width <= 0) return;
    constexpr double kr = 0.2627, kb = 0.0593, kg = 1.0 - kr - kb;
    constexpr float crToR = float(2.0 * (1.0 - kr)), cbToB = float(2.0 * (1.0 - kb));
    constexpr float cbToG = float(-2.0 * kb * (1.0 - kb) / kg), crToG = float(-2.0 * kr * (1.0 - kr) / kg);
    for (int i = 0; i < width; ++i) {
        const float v = source[4 * i], u = source[4 * i + 1], y = source[4 * i + 2], a = source[4 * i + 3];
        destination[4 * i] = y + cbToB * u;
        destination[4 * i + 1] = y + cbToG * u + crToG * v;
        destination[4 * i + 2] = y + crToR * v;
        destination[4 * i + 3] = a;
    }
}

void ir_detail::Bt2020RgbToYuvRow(const float* source, float* destination, int width) {
    if (source == nullptr || destination == nullptr || width <= 0) return;
    constexpr double kr = 0.2627, kb = 0.0593, kg = 1.0 - kr - kb;
    constexpr float yr = float(kr), yg = float(kg), yb = float(kb);
    constexpr float toCb = float(0.5 / (1.0 - kb)), toCr = float(0.5 / (1.0 - kr));
    for (int i = 0; i < width; ++i) {
        const float b = source[4 * i], g = source[4 * i + 1], r = source[4 * i + 2], a = source[4 * i + 3];
        const float y = yr * r + yg * g + yb * b;
        destination[4 * i] = (r - y) * toCr;
        destination[4 * i + 1] = (b - y) * toCb;
        destination[4 * i + 2] = y;
        destination[4 * i + 3] = a;
    }
}

namespace IR {

void Rec2020ColorSpace::ConvertPixelsFromYUVtoRGB(const float* source, float* destination, int width) const {
    ir_detail::Bt2020YuvToRgbRow(source, destination, width);
}

void Rec2020ColorSpace::ConvertPixelsFromRGBtoYUV(const float* source, float* destination, int width) const {
    ir_detail::Bt2020RgbToYuvRow(source, destination, width);
}

}  // namespace IR
