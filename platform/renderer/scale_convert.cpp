// SPDX-License-Identifier: BSD-3-Clause
// IR_ScaleConvert: format conversion plus resampling. Separable filters on working pixels:
// nearest below quality 3; from 3 on a tent (bilinear when enlarging, widened to the scale factor
// when reducing, so every source pixel contributes). Rows are filtered horizontally once each and
// kept in a small ring while the vertical filter slides down the image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "renderer_internal.h"

using namespace ir_detail;

namespace {

// For every destination index: first source index and its weights (taps consecutive).
struct Taps {
    // Parallel arrays, one entry per destination index. Index i reads source positions first[i] to
    // first[i] + count[i] - 1, whose weights start at weights[offset[i]]; the weights share one
    // flat array because the counts differ near the edges.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;  // into weights
    std::vector<float> weights;
    // Largest count of any destination index. ScalePlane sizes its ring of filtered rows by it, so
    // it must cover every entry.
    int maxCount = 0;
};

// Both sizes must be above zero; IR_ScaleConvert returns before this for empty pictures. Each
// index gets at least one tap, with positions already inside the source, so the filters need no
// bounds checks.
Taps MakeTaps(int sourceSize, int destinationSize, bool nearest) {
    Taps t;
    t.first.resize(std::size_t(destinationSize));
    t.count.resize(std::size_t(destinationSize));
    t.offset.resize(std::size_t(destinationSize));
    const double scale = double(sourceSize) / double(destinationSize);
    std::vector<double> w;
    for (int i = 0; i < destinationSize; ++i) {
        t.offset[std::size_t(i)] = int(t.weights.size());
        if (nearest) {
            // The source pixel under the destination pixel's centre.
            const long long j = (2LL * i + 1) * sourceSize / (2LL * destinationSize);
            // Reducing 4 pixels to 2 gives (1 * 4) / 4 = 1 for i = 0 and (3 * 4) / 4 = 3 for i =
            // 1. The products are formed in 64 bits so that large sizes do not overflow.
            t.first[std::size_t(i)] = int(std::min<long long>(j, sourceSize - 1));
            t.count[std::size_t(i)] = 1;
            t.weights.push_back(1.0f);
            t.maxCount = std::max(t.maxCount, 1);
            continue;
        }
        // Pixel centres lie at half positions, hence the two shifts by 0.5. For 4 to 2 and i = 0,
        // scale is 2, centre 0.5 and radius 2, so lo is -1 and hi is 2.
        const double centre = (i + 0.5) * scale - 0.5;
        const double radius = std::max(1.0, scale);
        int lo = int(std::ceil(centre - radius)), hi = int(std::floor(centre + radius));
        // Source positions outside the image take the edge pixel.
        const int first = std::max(0, std::min(lo, sourceSize - 1));
        const int last = std::max(0, std::min(hi, sourceSize - 1));
        w.assign(std::size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            const double weight = std::max(0.0, 1.0 - std::fabs(j - centre) / radius);
            const int clamped = std::max(0, std::min(j, sourceSize - 1));
            // Positions that clamp to the same edge pixel add up there. In the 4 to 2 case the raw
            // weights 0.25, 0.75, 0.75, 0.25 for -1 to 2 become 1.0, 0.75, 0.25 on pixels 0 to 2,
            // and 0.5, 0.375, 0.125 after division by the sum of 2.
            w[std::size_t(clamped - first)] += weight;
            sum += weight;
        }
        if (!(sum > 0.0)) {
            w.assign(1, 1.0);
            sum = 1.0;
        }
        // Drop zero weights at both ends.
        int a = 0, b = int(w.size()) - 1;
        while (a < b && w[std::size_t(a)] == 0.0) ++a;
        while (b > a && w[std::size_t(b)] == 0.0) --b;
        // When the size does not change, the tent's neighbours weigh exactly 0, so trimming leaves
        // a single tap of weight 1 and a ring of one row.
        t.first[std::size_t(i)] = first + a;
        t.count[std::size_t(i)] = b - a + 1;
        // Dividing by the sum makes the weights add up to 1, apart from rounding, so flat areas
        // keep their level.
        for (int k = a; k <= b; ++k) t.weights.push_back(float(w[std::size_t(k)] / sum));
        t.maxCount = std::max(t.maxCount, b - a + 1);
    }
    return t;
}

// One scaling job: a whole picture, or one field of it with both row strides doubled. The strides
// are ptrdiff_t so that doubling and multiplying by a row number do not overflow an int.
struct Plane {
    const std::uint8_t* source;
    std::ptrdiff_t sourceRowBytes;
    int sourceWidth, sourceHeight;
    std::uint8_t* destination;
    std::ptrdiff_t destinationRowBytes;
    int destinationWidth, destinationHeight;
};

// The filter reads the source rows far ahead of itself: the hardware prefetchers leave each read
// waiting on memory (every source line of a frame is read once, by this filter), and about 6 KB
// ahead hides that wait; nearer it shows.
constexpr std::ptrdiff_t kPrefetchBytesAhead = 6144;
constexpr std::ptrdiff_t kCacheLineBytes = 64;

// The width is that of the destination; in must hold all the source pixels the taps name, four
// floats each. All four channels, alpha included, get the same weights.
void HorizontalFilter(const float* in, const Taps& taps, int width, float* out) {
    // This pointer only moves forward and is shared by all pixels of the row, so overlapping taps
    // do not request a line twice. It may run past the end of the row, which is harmless because a
    // prefetch does not fault.
    const char* nextLine = reinterpret_cast<const char*>(in) + kPrefetchBytesAhead;
    for (int i = 0; i < width; ++i) {
        const int n = taps.count[std::size_t(i)];
        const float* w = taps.weights.data() + taps.offset[std::size_t(i)];
        const float* p = in + 4 * std::ptrdiff_t(taps.first[std::size_t(i)]);
#if defined(__SSE2__)
        // Every line up to the distance ahead of this pixel's taps, once (reductions skip lines).
        for (const char* ahead = reinterpret_cast<const char*>(p) + kPrefetchBytesAhead; nextLine <= ahead;
             nextLine += kCacheLineBytes)
            _mm_prefetch(nextLine, _MM_HINT_T0);
        // Starting from the first product relies on every count being at least 1. Unaligned loads
        // are needed because a row read directly is only known to be aligned to 4 bytes.
        __m128 acc = _mm_mul_ps(_mm_set1_ps(w[0]), _mm_loadu_ps(p));
        for (int k = 1; k < n; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p + 4 * k)));
        _mm_storeu_ps(out + 4 * i, acc);
#else
        float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 4; ++c) a[c] += w[k] * p[4 * k + c];
        std::memcpy(out + 4 * i, a, sizeof a);
#endif
    }
}

// out = sum of weight[k] * rows[k], one pass.
void VerticalFilter(const float* const* rows, const float* weight, int n, std::size_t count, float* out) {
    // The count is in floats, not pixels. Enlarging needs at most 2 rows and halving up to 4, so
    // these cases get loops without an inner loop over the taps; stronger reductions can reach the
    // default.
    switch (n) {
        case 1:
            for (std::size_t i = 0; i < count; ++i) out[i] = weight[0] * rows[0][i];
            return;
        case 2:
            for (std::size_t i = 0; i < count; ++i) out[i] = weight[0] * rows[0][i] + weight[1] * rows[1][i];
            return;
        case 3:
            for (std::size_t i = 0; i < count; ++i)
                out[i] = weight[0] * rows[0][i] + weight[1] * rows[1][i] + weight[2] * rows[2][i];
            return;
        case 4:
            for (std::size_t i = 0; i < count; ++i)
                out[i] =
                    weight[0] * rows[0][i] + weight[1] * rows[1][i] + weight[2] * rows[2][i] + weight[3] * rows[3][i];
            return;
        default:
            for (std::size_t i = 0; i < count; ++i) {
                float sum = 0.0f;
                for (int k = 0; k < n; ++k) sum += weight[k] * rows[k][i];
                out[i] = sum;
            }
            return;
    }
}

// Each source row is unpacked and filtered horizontally into the ring, then the ring rows are
// blended vertically, and only the blended row is converted to the destination's model and packed.
// Filtering thus happens in the source's own model and alpha form. Running out of memory is caught
// here and becomes an error code.
int ScalePlane(const Plane& p, const FormatInfo& src, const FormatInfo& dst, bool nearest) {
    try {
        const Taps horizontal = MakeTaps(p.sourceWidth, p.destinationWidth, nearest);
        const Taps vertical = MakeTaps(p.sourceHeight, p.destinationHeight, nearest);
        const ModelTransform transform = MakeModelTransform(src, dst);
        const std::size_t dw4 = std::size_t(p.destinationWidth) * 4;
        std::vector<float> unpacked(std::size_t(p.sourceWidth) * 4);
        const int slots = vertical.maxCount;
        std::vector<float> ring(dw4 * std::size_t(slots));
        // Holds the source row each slot contains; -1 matches no row, so every slot is filled on
        // first use.
        std::vector<int> tag(std::size_t(slots), -1);
        std::vector<float> out(dw4);
        const bool identityHorizontal = p.sourceWidth == p.destinationWidth;

        std::vector<const float*> rows(static_cast<std::size_t>(slots));
        // Float rows in working order are read and written in place of the scratch rows.
        const bool aligned =
            ((reinterpret_cast<std::uintptr_t>(p.source) | std::uintptr_t(p.sourceRowBytes) |
              reinterpret_cast<std::uintptr_t>(p.destination) | std::uintptr_t(p.destinationRowBytes)) &
             3) == 0;
        // A source whose alpha is ignored must go through UnpackRow, which sets alpha to 1;
        // reading it directly would filter whatever the alpha samples hold.
        const bool readDirect = aligned && IsWorkingFloat(src) && src.alpha != kIRFormatAlphaIgnore;
        // Skipping PackRow is possible only when there is no model change and alpha needs no
        // overwriting: either the destination keeps alpha, or the source's was already set to 1 on
        // unpacking.
        const bool writeDirect = aligned && IsWorkingFloat(dst) && transform.identity &&
                                 (dst.alpha != kIRFormatAlphaIgnore || src.alpha == kIRFormatAlphaIgnore);

        for (int y = 0; y < p.destinationHeight; ++y) {
            const int first = vertical.first[std::size_t(y)];
            const int n = vertical.count[std::size_t(y)];
            const float* w = vertical.weights.data() + vertical.offset[std::size_t(y)];
            for (int k = 0; k < n; ++k) {
                const int row = first + k;
                // A destination line needs at most slots consecutive rows, so no two of them share
                // a slot. With 3 slots, row 4 goes to slot 1 and replaces row 1.
                const int slot = row % slots;
                float* filtered = ring.data() + dw4 * std::size_t(slot);
                if (tag[std::size_t(slot)] != row) {
                    const std::uint8_t* s = p.source + std::ptrdiff_t(row) * p.sourceRowBytes;
                    // With equal widths the horizontal pass is skipped and the row is unpacked
                    // straight into its slot.
                    if (identityHorizontal) {
                        UnpackRow(src, s, 0, p.sourceWidth, filtered);
                    } else if (readDirect) {
                        HorizontalFilter(reinterpret_cast<const float*>(s), horizontal, p.destinationWidth, filtered);
                    } else {
                        UnpackRow(src, s, 0, p.sourceWidth, unpacked.data());
                        HorizontalFilter(unpacked.data(), horizontal, p.destinationWidth, filtered);
                    }
                    tag[std::size_t(slot)] = row;
                }
                // Listed in tap order, since the order of the slots rotates as the rows advance.
                rows[std::size_t(k)] = filtered;
            }
            std::uint8_t* d = p.destination + std::ptrdiff_t(y) * p.destinationRowBytes;
            if (writeDirect) {
                VerticalFilter(rows.data(), w, n, dw4, reinterpret_cast<float*>(d));
            } else {
                VerticalFilter(rows.data(), w, n, dw4, out.data());
                ApplyModelTransform(transform, out.data(), p.destinationWidth);
                PackRow(dst, out.data(), 0, p.destinationWidth, d);
            }
        }
    } catch (const std::bad_alloc&) {
        return kIRErrorBadArgument;
    }
    return 0;
}

// Types 1 and 2 are treated alike: they decide only whether the fields are split, not the order in
// which they are scaled.
bool Interlaced(int fieldType) { return fieldType == 1 || fieldType == 2; }

}  // namespace

int IR_ScaleConvert(const void* source, int sourceRowBytes, int sourceWidth, int sourceHeight, int sourceFormat,
                    int sourceFieldType, void* destination, int destinationRowBytes, int destinationWidth,
                    int destinationHeight, int destinationFormat, int destinationFieldType, int quality) {
    FormatInfo src, dst;
    if (!DescribeFormat(sourceFormat, src) || !DescribeFormat(destinationFormat, dst)) return kIRErrorUnsupportedFormat;
    if (sourceWidth < 0 || sourceHeight < 0 || destinationWidth < 0 || destinationHeight < 0)
        return kIRErrorBadArgument;
    // An empty picture succeeds before the buffers are checked, so the pointers do not matter
    // here.
    if (sourceWidth == 0 || sourceHeight == 0 || destinationWidth == 0 || destinationHeight == 0) return 0;
    if (int r = CheckBuffer(source, sourceRowBytes, src, sourceWidth, sourceHeight)) return r;
    if (int r = CheckBuffer(destination, destinationRowBytes, dst, destinationWidth, destinationHeight)) return r;

    // Equal sizes need no resampling, so quality and both field types have no effect.
    if (sourceWidth == destinationWidth && sourceHeight == destinationHeight)
        return IR_Convert(source, sourceRowBytes, sourceFormat, destination, destinationRowBytes, destinationFormat,
                          sourceWidth, sourceHeight, kIRConvertFlags);

    const bool nearest = quality < 3;
    const auto* s = static_cast<const std::uint8_t*>(source);
    auto* d = static_cast<std::uint8_t*>(destination);
    // An interlaced picture scaled vertically keeps its two fields apart: each field (every other
    // line) is scaled onto the same field of the destination. The source's field type decides; when
    // it is unknown (-1 or any), the destination's.
    const bool sourceKnown = sourceFieldType == 0 || Interlaced(sourceFieldType);
    // Scaling only the width mixes no lines, so it needs no split. Both heights must be at least 2
    // to give each field a line. A source type of 0 keeps the picture whole even if the
    // destination is interlaced.
    const bool fields = sourceHeight != destinationHeight && sourceHeight >= 2 && destinationHeight >= 2 &&
                        (Interlaced(sourceFieldType) || (!sourceKnown && Interlaced(destinationFieldType)));
    if (!fields) {
        const Plane plane{s, sourceRowBytes,      sourceWidth,      sourceHeight,
                          d, destinationRowBytes, destinationWidth, destinationHeight};
        return ScalePlane(plane, src, dst, nearest);
    }
    // The first field takes the extra line of an odd height: 5 lines split into 3 (0, 2, 4) and 2
    // (1, 3).
    for (int field = 0; field < 2; ++field) {
        const Plane plane{s + std::ptrdiff_t(field) * sourceRowBytes,
                          2 * std::ptrdiff_t(sourceRowBytes),
                          sourceWidth,
                          (sourceHeight + 1 - field) / 2,
                          d + std::ptrdiff_t(field) * destinationRowBytes,
                          2 * std::ptrdiff_t(destinationRowBytes),
                          destinationWidth,
                          (destinationHeight + 1 - field) / 2};
        // If the second field fails, the first has already been written to the destination.
        if (int r = ScalePlane(plane, src, dst, nearest)) return r;
    }
    return 0;
}
