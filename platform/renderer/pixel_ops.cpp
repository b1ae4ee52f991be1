// SPDX-License-Identifier: BSD-3-Clause
// The small pixel operations: clipping, cross-dissolve, copies, transient buffers, alpha, line
// flipping and the DV merges.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "renderer_internal.h"
#include "zelcore.h"

using namespace ir_detail;

namespace {

// base is the address of row 0, and a negative rowBytes puts later rows at lower addresses. y is
// widened so that the product is not computed in int.
std::uint8_t* RowAt(void* base, int rowBytes, int y) {
    return static_cast<std::uint8_t*>(base) + std::ptrdiff_t(y) * rowBytes;
}
const std::uint8_t* RowAt(const void* base, int rowBytes, int y) {
    return static_cast<const std::uint8_t*>(base) + std::ptrdiff_t(y) * rowBytes;
}

// Integer blend in the sample's own type, rounded half up and clamped to the sample range. The
// clamped value is never negative, so truncation is its floor.
inline int BlendCode(float a, float b, float amount, float maximum) {
    // With a = 10, b = 13 and amount = 0.25 this is 10 + 0.75 + 0.5 = 11.25, giving 11. Amounts
    // outside 0 to 1 extrapolate, and the clamps below then keep the code in range.
    float v = a + amount * (b - a) + 0.5f;
    v = v > 0.0f ? v : 0.0f;
    v = v < maximum ? v : maximum;
    return int(v);
}

// count samples of type T, read and written as bytes so that any alignment will do. Plain loops
// without a call: the compiler vectorises them (with AVX2 where the processor has it, through
// the variants below). Half-way blends take the rows of half_way_rows.cpp instead.
template <class T>
inline __attribute__((always_inline)) void BlendIntegerSamples(const std::uint8_t* a, const std::uint8_t* b,
                                                               std::uint8_t* d, std::int64_t count, float amount,
                                                               float maximum) {
    for (std::int64_t i = 0; i < count; ++i) {
        T x, y;
        std::memcpy(&x, a + std::ptrdiff_t(sizeof(T)) * i, sizeof x);
        std::memcpy(&y, b + std::ptrdiff_t(sizeof(T)) * i, sizeof y);
        // The narrowing to T loses nothing as long as maximum is no larger than the greatest value
        // of T, which holds for both integer variants below.
        const T v = T(BlendCode(float(x), float(y), amount, maximum));
        std::memcpy(d + std::ptrdiff_t(sizeof(T)) * i, &v, sizeof v);
    }
}

// Neither rounds nor clamps, so values below 0 or above 1 blend and stay as they come out.
inline __attribute__((always_inline)) void BlendFloatSamplesLoop(const std::uint8_t* a, const std::uint8_t* b,
                                                                 std::uint8_t* d, std::int64_t count, float amount) {
    for (std::int64_t i = 0; i < count; ++i) {
        float x, y;
        std::memcpy(&x, a + 4 * i, 4);
        std::memcpy(&y, b + 4 * i, 4);
        const float v = x + amount * (y - x);
        std::memcpy(d + 4 * i, &v, 4);
    }
}

using BlendSamplesFunction = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int64_t, float);

// One variant per instruction set, chosen by zel::UsableInstructionSet. Not function clones:
// their resolvers run while the library is relocated, before ThreadSanitizer has started, and
// crash there.
template <bool kAVX2>
struct BlendVariant;
// The variant without AVX2 is built for the library's ordinary target. It must keep the same three
// signatures as the AVX2 one, since both fill the same table of pointers.
template <>
struct BlendVariant<false> {
    static void Samples8u(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, std::int64_t n, float t) {
        BlendIntegerSamples<std::uint8_t>(a, b, d, n, t, 255.0f);
    }
    static void Samples15u(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, std::int64_t n, float t) {
        // The ceiling is that of the 16-bit type and not white at 32768, so blending two codes
        // above white does not cut them down.
        BlendIntegerSamples<std::uint16_t>(a, b, d, n, t, 65535.0f);
    }
    static void SamplesFloat(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, std::int64_t n, float t) {
        BlendFloatSamplesLoop(a, b, d, n, t);
    }
};
// The same loops again. Because they are always inlined, their bodies are compiled inside
// functions that carry the AVX2 target; called out of line they would use only the ordinary
// instructions.
template <>
struct BlendVariant<true> {
    __attribute__((target("avx2"))) static void Samples8u(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d,
                                                          std::int64_t n, float t) {
        BlendIntegerSamples<std::uint8_t>(a, b, d, n, t, 255.0f);
    }
    __attribute__((target("avx2"))) static void Samples15u(const std::uint8_t* a, const std::uint8_t* b,
                                                           std::uint8_t* d, std::int64_t n, float t) {
        BlendIntegerSamples<std::uint16_t>(a, b, d, n, t, 65535.0f);
    }
    __attribute__((target("avx2"))) static void SamplesFloat(const std::uint8_t* a, const std::uint8_t* b,
                                                             std::uint8_t* d, std::int64_t n, float t) {
        BlendFloatSamplesLoop(a, b, d, n, t);
    }
};

// The entries differ in how they count: each takes a number of samples, not bytes or pixels.
struct BlendKernels {
    BlendSamplesFunction samples8u, samples15u, samplesFloat;
};

template <bool kAVX2>
constexpr BlendKernels kBlendKernels{BlendVariant<kAVX2>::Samples8u, BlendVariant<kAVX2>::Samples15u,
                                     BlendVariant<kAVX2>::SamplesFloat};

// A processor without AVX2 must not be given the first table, whose functions may contain
// instructions it cannot execute.
const BlendKernels& Blend() {
    return zel::UsableInstructionSet() >= zel::InstructionSet::kAVX2 ? kBlendKernels<true> : kBlendKernels<false>;
}

// stores applies to the half-way rows; the other blends go through the caches.
void BlendSamplesRow(const FormatInfo& f, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, int width,
                     float amount, RowStores stores = RowStores::kCached) {
    const std::int64_t bytes = RowSize(f, width);
    // Half way, a + (b - a) / 2 + 1/2 rounded down is the integer mean rounded up: exact, and one
    // averaging instruction for a vector of samples.
    if (amount == 0.5f && f.layout != Layout::kR10) return HalfWayRow(f.sample, a, b, d, bytes, stores);
    // The other layouts blend sample by sample without decoding. Offsets need no care, because the
    // two weights sum to 1: two chroma codes of 128 blend to 128 for any amount.
    switch (f.layout) {
        case Layout::kR10:
            for (int i = 0; i < width; ++i) {
                std::uint32_t wa, wb, w = 0;
                std::memcpy(&wa, a + 4 * i, 4);
                std::memcpy(&wb, b + 4 * i, 4);
                // Each ten-bit field is blended on its own, since arithmetic on the whole word
                // would carry from one field into the next. Shifts 0, 10 and 20 cover the three
                // fields, and the top two bits of the result stay zero.
                for (int shift = 0; shift <= 20; shift += 10) {
                    const int v =
                        BlendCode(float((wa >> shift) & 0x3FF), float((wb >> shift) & 0x3FF), amount, 1023.0f);
                    w |= std::uint32_t(v) << shift;
                }
                std::memcpy(d + 4 * i, &w, 4);
            }
            return;
        default:
            break;
    }
    switch (f.sample) {
        case Sample::k8u:
            Blend().samples8u(a, b, d, bytes, amount);
            return;
        case Sample::k15u:
            // The kernels count samples, so the row size is divided by the 2 bytes of a sample
            // here and by 4 for floats below.
            Blend().samples15u(a, b, d, bytes / 2, amount);
            return;
        default:
            Blend().samplesFloat(a, b, d, bytes / 4, amount);
            return;
    }
}

// Offset of the alpha sample in a pixel of a four-sample format.
int AlphaOffset(const FormatInfo& f) {
    // An 8-byte pixel has 2-byte samples, so alpha lies at byte 6, or at byte 0 when it comes
    // first.
    const int sampleBytes = f.bytesPerPixel / 4;
    return f.layout == Layout::kARGB ? 0 : 3 * sampleBytes;
}

// value is in the units of the sample, not a fraction: 255 is opaque in 8 bits. Integer samples
// truncate it, so the caller must have rounded it and brought it into range.
void WriteAlpha(const FormatInfo& f, std::uint8_t* pixel, float value) {
    std::uint8_t* p = pixel + AlphaOffset(f);
    switch (f.sample) {
        case Sample::k8u:
            *p = std::uint8_t(value);
            return;
        case Sample::k15u: {
            const std::uint16_t v = std::uint16_t(value);
            std::memcpy(p, &v, 2);
            return;
        }
        default:
            std::memcpy(p, &value, 4);
            return;
    }
}

// Returns the stored code unscaled, in the same units that WriteAlpha takes, so that a value can
// be read, changed and written back directly.
float ReadAlpha(const FormatInfo& f, const std::uint8_t* pixel) {
    const std::uint8_t* p = pixel + AlphaOffset(f);
    switch (f.sample) {
        case Sample::k8u:
            return *p;
        case Sample::k15u: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// The code that means opaque: white is 32768 for 15u, so that is full alpha too, and float alpha
// ends at 1.
float AlphaMaximum(const FormatInfo& f) {
    return f.sample == Sample::k8u ? 255.0f : f.sample == Sample::k15u ? 32768.0f : 1.0f;
}

// Alpha ignored: the pixels are opaque, whatever the blend or the padding gave.
bool IgnoresAlphaSample(const FormatInfo& f) { return f.hasAlphaSample && f.alpha == kIRFormatAlphaIgnore; }
// Assumes a format that has an alpha sample; elsewhere it would overwrite picture data. Callers
// check IgnoresAlphaSample first.
void MakeOpaque(const FormatInfo& f, std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) WriteAlpha(f, row + std::ptrdiff_t(x) * f.bytesPerPixel, AlphaMaximum(f));
}

// Where a blend's rows go. The alpha of opaque rows is written again right after the blend: those
// stay in the caches.
RowStores StoresForBlend(const FormatInfo& d, int destinationRowBytes, int height, std::int64_t bytes) {
    return IgnoresAlphaSample(d) ? RowStores::kCached : StoresForLines(destinationRowBytes, height, bytes);
}

// Rows streamed from memory: the hardware prefetchers follow a line within a page but not the jump
// to another line (two lines on when deinterlacing, one line down for the vertical filter), so the
// source lines about 64 KB further on in memory are asked for while this row is blended. That
// distance (two lines of a 1920-pixel float frame) measured best for both.
int PrefetchRowsAhead(int rowBytes) {
    constexpr std::int64_t kAheadBytes = std::int64_t(64) << 10;
    // A 1920-pixel float row has 30720 bytes, so 65536 / 30720 gives 2 rows. A stride of 0,
    // possible with a single row, must not be divided by.
    const std::int64_t rows = rowBytes == 0 ? 1 : kAheadBytes / std::llabs(std::int64_t(rowBytes));
    // Strides above 64 KB divide to 0, which would ask for the row already being blended, so at
    // least one row ahead is used.
    return rows < 1 ? 1 : int(rows);
}
void PrefetchRow(const std::uint8_t* row, std::int64_t bytes) {
    constexpr std::int64_t kCacheLine = 64;
    // One request per 64 bytes is enough, as a whole cache line is fetched. A prefetch is only a
    // hint and changes no data; the 0 marks it as one for reading.
    for (std::int64_t offset = 0; offset < bytes; offset += kCacheLine) __builtin_prefetch(row + offset, 0);
}

// The two half-way cross-dissolves of 10-bit words, a chunk at a time through a scratch block.
void BlendR10NeighboursRow(const FormatInfo& f, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                           std::uint8_t* d, int width) {
    // Four bytes per pixel, the size of a packed 10-bit word. The chunks let the intermediate
    // blend stay in a small stack buffer instead of a full row.
    alignas(16) std::uint8_t blended[kChunkPixels * 4];
    for (int x = 0; x < width; x += kChunkPixels) {
        const int count = width - x < kChunkPixels ? width - x : kChunkPixels;
        const std::ptrdiff_t offset = std::ptrdiff_t(x) * f.bytesPerPixel;
        // The first blend averages the neighbours and the second averages that with the centre,
        // weighting a, b and c by 1/4, 1/4 and 1/2. Each rounds half up: fields 1 and 2 give 2,
        // and with a centre of 1 the result is again 2.
        BlendSamplesRow(f, a + offset, b + offset, blended, count, 0.5f);
        BlendSamplesRow(f, blended, c + offset, d + offset, count, 0.5f);
    }
}

// Shared checks of the operations on one format with a source and a destination buffer.
int CheckPair(const void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int format, int width,
              int height, FormatInfo& f) {
    // On success f is filled in for the caller to use.
    if (!DescribeFormat(format, f)) return kIRErrorUnsupportedFormat;
    if (width < 0 || height < 0) return kIRErrorBadArgument;
    // Empty images succeed before the pointers are looked at, so null buffers are accepted for
    // them. Callers get 0 here as well and have to test for an empty size themselves before
    // touching rows.
    if (width == 0 || height == 0) return 0;
    if (int r = CheckBuffer(source, sourceRowBytes, f, width, height)) return r;
    return CheckBuffer(destination, destinationRowBytes, f, width, height);
}

// 1 becomes 16, 16 stays 16 and 17 becomes 32. n must be at most 15 below the largest size_t, or
// the sum wraps to a small number.
std::size_t RoundUp16(std::size_t n) { return (n + 15) & ~std::size_t(15); }

}  // namespace

// Only computes an address and copies no pixels. It is given no width or height, so the caller
// must keep x and y within the image. On an error the output pointer is left untouched.
int IR_ClipBufferToRect(void* address, int rowBytes, int format, int x, int y, void** pixelAddress) {
    FormatInfo f;
    if (!DescribeFormat(format, f)) return kIRErrorUnsupportedFormat;
    if (address == nullptr || pixelAddress == nullptr || x < 0 || y < 0) return kIRErrorBadArgument;
    // A 4:2:2 position must start a pixel pair.
    if (f.layout == Layout::kUYVY && (x & 1) != 0) return kIRErrorBadArgument;
    *pixelAddress =
        static_cast<std::uint8_t*>(address) + std::ptrdiff_t(y) * rowBytes + std::ptrdiff_t(x) * f.bytesPerPixel;
    return 0;
}

int IR_CrossDissolve(const void* first, int firstRowBytes, int firstFormat, const void* second, int secondRowBytes,
                     int secondFormat, void* destination, int destinationRowBytes, int destinationFormat, int width,
                     int height, float amount, int /*quality*/) {
    // There are two ways through: rows whose samples already agree are blended directly in their
    // stored codes, and everything else is converted to floats in the destination's model. amount
    // 0 gives the first image and 1 the second.
    FormatInfo a, b, d;
    if (!DescribeFormat(firstFormat, a) || !DescribeFormat(secondFormat, b) || !DescribeFormat(destinationFormat, d))
        return kIRErrorUnsupportedFormat;
    // An infinite or NaN amount is refused, as it would spoil every sample. Finite amounts outside
    // 0 to 1 are let through and extrapolate.
    if (width < 0 || height < 0 || !std::isfinite(amount)) return kIRErrorBadArgument;
    if (width == 0 || height == 0) return 0;
    if (int r = CheckBuffer(first, firstRowBytes, a, width, height)) return r;
    if (int r = CheckBuffer(second, secondRowBytes, b, width, height)) return r;
    if (int r = CheckBuffer(destination, destinationRowBytes, d, width, height)) return r;

    // Stored codes can be blended directly only if all three share one canonical format. Their
    // alpha handling must agree too, since straight and premultiplied colours need converting
    // first; without an alpha sample that difference has no effect.
    const bool sameSamples = a.canonical == d.canonical && b.canonical == d.canonical &&
                             ((a.alpha == d.alpha && b.alpha == d.alpha) || !d.hasAlphaSample);
    if (sameSamples) {
        const bool opaque = IgnoresAlphaSample(d);
        const std::int64_t bytes = RowSize(d, width);
        const RowStores stores = StoresForBlend(d, destinationRowBytes, height, bytes);
        // Setting the distance to height switches prefetching off, because y + ahead is then never
        // below height.
        const int ahead = stores == RowStores::kStreaming ? PrefetchRowsAhead(destinationRowBytes) : height;
        for (int y = 0; y < height; ++y) {
            if (y + ahead < height) {
                PrefetchRow(RowAt(first, firstRowBytes, y + ahead), bytes);
                PrefetchRow(RowAt(second, secondRowBytes, y + ahead), bytes);
            }
            std::uint8_t* row = RowAt(destination, destinationRowBytes, y);
            BlendSamplesRow(d, RowAt(first, firstRowBytes, y), RowAt(second, secondRowBytes, y), row, width, amount,
                            stores);
            // Must come after the blend, which writes the alpha samples along with the others.
            if (opaque) MakeOpaque(d, row, width);
        }
        // Once after the last row is enough, and it has to come before returning, as the caller
        // may use the destination from then on.
        if (stores == RowStores::kStreaming) FinishStreamingStores();
        return 0;
    }
    // Mixed formats or alpha handling: blend working pixels in the destination's model.
    const ModelTransform ta = MakeModelTransform(a, d), tb = MakeModelTransform(b, d);
    // One chunk of working pixels from each source, four floats per pixel. Rows of any width then
    // need no heap memory.
    alignas(16) float pa[kChunkPixels * 4];
    alignas(16) float pb[kChunkPixels * 4];
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* ra = RowAt(first, firstRowBytes, y);
        const std::uint8_t* rb = RowAt(second, secondRowBytes, y);
        std::uint8_t* rd = RowAt(destination, destinationRowBytes, y);
        // Every chunk starts at a multiple of kChunkPixels, and the 4:2:2 kernels need an even
        // start, so that constant must stay even.
        for (int x = 0; x < width; x += kChunkPixels) {
            const int count = width - x < kChunkPixels ? width - x : kChunkPixels;
            UnpackRow(a, ra, x, count, pa);
            UnpackRow(b, rb, x, count, pb);
            // Both sources must be in the destination's colour model and alpha form before they
            // are mixed, or the sum would combine unlike quantities.
            ApplyModelTransform(ta, pa, count);
            ApplyModelTransform(tb, pb, count);
            // Runs over all four slots, alpha included. The result is not limited here; PackRow
            // clamps it for integer formats.
            for (int i = 0; i < 4 * count; ++i) pa[i] += amount * (pb[i] - pa[i]);
            PackRow(d, pa, x, count, rd);
        }
    }
    return 0;
}

int IR_CrossDissolveNeighbours(const void* first, const void* second, const void* centre, int sourceRowBytes,
                               void* destination, int destinationRowBytes, int format, int width, int height) {
    // The three sources share one format and one stride, and no model conversion takes place. An
    // empty image returns before any pointer is checked.
    FormatInfo f;
    if (!DescribeFormat(format, f)) return kIRErrorUnsupportedFormat;
    if (width < 0 || height < 0) return kIRErrorBadArgument;
    if (width == 0 || height == 0) return 0;
    for (const void* source : {first, second, centre})
        if (int r = CheckBuffer(source, sourceRowBytes, f, width, height)) return r;
    if (int r = CheckBuffer(destination, destinationRowBytes, f, width, height)) return r;

    const std::int64_t bytes = RowSize(f, width);
    const bool opaque = IgnoresAlphaSample(f);
    const RowStores stores = StoresForBlend(f, destinationRowBytes, height, bytes);
    // The distance comes from the source stride, since it is the source rows that are prefetched;
    // height again turns it off.
    const int ahead = stores == RowStores::kStreaming ? PrefetchRowsAhead(sourceRowBytes) : height;
    for (int y = 0; y < height; ++y) {
        if (y + ahead < height)
            for (const void* source : {first, second, centre})
                PrefetchRow(RowAt(source, sourceRowBytes, y + ahead), bytes);
        const std::uint8_t* a = RowAt(first, sourceRowBytes, y);
        const std::uint8_t* b = RowAt(second, sourceRowBytes, y);
        const std::uint8_t* c = RowAt(centre, sourceRowBytes, y);
        std::uint8_t* row = RowAt(destination, destinationRowBytes, y);
        // Packed 10-bit fields straddle byte boundaries, so they cannot go through the row
        // function for whole samples and take the chunked blend instead.
        if (f.layout == Layout::kR10) {
            BlendR10NeighboursRow(f, a, b, c, row, width);
        } else {
            HalfWayRowWithCentre(f.sample, a, b, c, row, bytes, stores);
            // The alpha of the intermediate blend never reaches the result: only this one is made opaque.
            if (opaque) MakeOpaque(f, row, width);
        }
    }
    if (stores == RowStores::kStreaming) FinishStreamingStores();
    return 0;
}

void IR_CopyMemory(void* destination, const void* source, std::size_t byteCount) {
    if (destination == nullptr || source == nullptr || byteCount == 0) return;
    // memmove rather than memcpy, so the two ranges may overlap.
    std::memmove(destination, source, byteCount);
}

void* IR_AllocateTransientMemoryBlock(std::size_t size, void** handle, std::uintptr_t* secondWord) {
    // The outputs are cleared before any check, so whichever way the call fails, the ones that
    // were given hold null and 0.
    if (handle != nullptr) *handle = nullptr;
    if (secondWord != nullptr) *secondWord = 0;
    // Sizes within 16 bytes of the largest size_t are refused, because rounding them up could wrap
    // around and allocate far too little.
    if (size == 0 || handle == nullptr || secondWord == nullptr || size > std::numeric_limits<std::size_t>::max() - 16)
        return nullptr;
    // C11 asks for a size that is a multiple of the alignment, hence the rounding. A request for
    // 20 bytes allocates and clears 32, while secondWord still reports 20.
    void* block = std::aligned_alloc(16, RoundUp16(size));
    if (block == nullptr) return nullptr;
    std::memset(block, 0, RoundUp16(size));
    *handle = block;
    *secondWord = size;
    return block;
}

// Takes the handle from the allocation above, which is the block itself. A null handle does
// nothing, and the second word is not needed.
void IR_FreeTransientMemoryBlock(void* handle, std::uintptr_t) { std::free(handle); }

int IR_AllocateTransientPixelBuffer(int format, int width, int height, void** handle, void** pixels, int* rowBytes,
                                    void** secondHandle) {
    // Cleared ahead of the format check, so an unsupported format also leaves null pointers
    // behind. secondHandle stays null even on success, because one block holds everything.
    if (handle) *handle = nullptr;
    if (pixels) *pixels = nullptr;
    if (rowBytes) *rowBytes = 0;
    if (secondHandle) *secondHandle = nullptr;
    FormatInfo f;
    if (!DescribeFormat(format, f)) return kIRErrorUnsupportedFormat;
    if (handle == nullptr || pixels == nullptr || rowBytes == nullptr || secondHandle == nullptr || width <= 0 ||
        height <= 0)
        return kIRErrorBadArgument;
    // Rows are padded to 16 bytes, so each row starts aligned: five 4-byte pixels take 20 bytes
    // and get a stride of 32.
    const std::int64_t row = (RowSize(f, width) + 15) & ~std::int64_t(15);
    // The stride is handed back as an int, so a row that does not fit one is refused.
    if (row > std::numeric_limits<int>::max()) return kIRErrorBadArgument;
    // Cannot wrap: both factors are below 2^31 at this point, so the product stays below 2^62.
    const std::uint64_t total = std::uint64_t(row) * std::uint64_t(height);
    if (total > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()) / 2) return kIRErrorBadArgument;
    // total is a multiple of 16 because row is, as the aligned allocation requires.
    void* block = std::aligned_alloc(16, std::size_t(total));
    if (block == nullptr) return kIRErrorBadArgument;
    std::memset(block, 0, std::size_t(total));
    *handle = block;
    *pixels = block;
    *rowBytes = int(row);
    return 0;
}

// Expects the handle, not an address moved into the buffer: free accepts only the start of the
// block. Format and second handle play no part.
void IR_FreeTransientPixelBuffer(int, void* handle, void*) { std::free(handle); }

int IR_InvertAlpha(const void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int format,
                   int width, int height) {
    FormatInfo f;
    // The check also returns 0 for an empty image, which is why the size is tested again on the
    // next line.
    if (int r = CheckPair(source, sourceRowBytes, destination, destinationRowBytes, format, width, height, f)) return r;
    if (width == 0 || height == 0) return 0;
    const std::int64_t bytes = RowSize(f, width);
    const float maximum = AlphaMaximum(f);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = RowAt(source, sourceRowBytes, y);
        std::uint8_t* d = RowAt(destination, destinationRowBytes, y);
        // The whole row is copied first and alpha is then changed in the destination. When both
        // are the same row the copy is skipped and the work is done in place.
        if (s != d) std::memmove(d, s, std::size_t(bytes));
        // Without an alpha sample the operation is a plain copy.
        if (!f.hasAlphaSample) continue;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = d + std::ptrdiff_t(x) * f.bytesPerPixel;
            if (f.alpha == kIRFormatAlphaIgnore) {
                // No meaningful alpha: the pixels are opaque before and after.
                WriteAlpha(f, p, maximum);
            } else if (f.sample == Sample::k32f) {
                // Float alpha is not clamped: 1.25 becomes -0.25, and inverting again brings back
                // 1.25. The colour samples are left alone, premultiplied or not.
                WriteAlpha(f, p, 1.0f - ReadAlpha(f, p));
            } else {
                // A 15u code may exceed 32768: 40000 would give -7232, which does not fit an
                // unsigned sample, so it becomes 0.
                const float v = maximum - ReadAlpha(f, p);
                WriteAlpha(f, p, v > 0.0f ? v : 0.0f);
            }
        }
    }
    return 0;
}

int IR_CopyAndSetAlpha(const void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int format,
                       int width, int height, float alpha) {
    FormatInfo f;
    if (int r = CheckPair(source, sourceRowBytes, destination, destinationRowBytes, format, width, height, f)) return r;
    if (width == 0 || height == 0) return 0;
    const std::int64_t bytes = RowSize(f, width);
    float value = alpha;
    // Formats that ignore alpha are written opaque, whatever the caller asked for.
    if (f.alpha == kIRFormatAlphaIgnore) value = 1.0f;
    // Converts the fraction once, before the loops, into the code that WriteAlpha stores: 0.5 in 8
    // bits is 127.5 + 0.5, so 128. Out-of-range values are clamped and NaN becomes 0. Float
    // formats skip this and store the value as given.
    if (f.sample != Sample::k32f) {
        const float maximum = AlphaMaximum(f);
        float v = value * maximum + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        value = std::floor(v < maximum ? v : maximum);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = RowAt(source, sourceRowBytes, y);
        std::uint8_t* d = RowAt(destination, destinationRowBytes, y);
        if (s != d) std::memmove(d, s, std::size_t(bytes));
        // The row has been copied by now; a format without alpha needs nothing more.
        if (!f.hasAlphaSample) continue;
        for (int x = 0; x < width; ++x) WriteAlpha(f, d + std::ptrdiff_t(x) * f.bytesPerPixel, value);
    }
    return 0;
}

int IR_FlipInPlace(void* base, int rowBytes, int width, int height, int format) {
    FormatInfo f;
    if (!DescribeFormat(format, f)) return kIRErrorUnsupportedFormat;
    if (width < 0 || height < 0) return kIRErrorBadArgument;
    if (width == 0 || height == 0) return 0;
    if (int r = CheckBuffer(base, rowBytes, f, width, height)) return r;
    // Only the pixel bytes of a row are exchanged. Padding between the rows stays where it is.
    const std::int64_t bytes = RowSize(f, width);
    // A fixed stack buffer serves rows of any length, so flipping needs no allocation that could
    // fail.
    std::uint8_t temp[4096];
    // Stops at the middle: with 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays in place.
    // Going on to height would swap every pair back.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = RowAt(base, rowBytes, y);
        std::uint8_t* bottom = RowAt(base, rowBytes, height - 1 - y);
        // Rows longer than the buffer go in pieces: 10000 bytes are swapped as 4096, 4096 and
        // 1808.
        for (std::int64_t offset = 0; offset < bytes; offset += sizeof(temp)) {
            const std::size_t n =
                std::size_t(bytes - offset < std::int64_t(sizeof(temp)) ? bytes - offset : sizeof(temp));
            // memcpy is allowed because the rows do not overlap: CheckBuffer has made sure that
            // the stride is at least a row long, and top and bottom are different rows.
            std::memcpy(temp, top + offset, n);
            std::memcpy(top + offset, bottom + offset, n);
            std::memcpy(bottom + offset, temp, n);
        }
    }
    return 0;
}

// There is no DV codec in this renderer: the compressed frames cannot be merged, so the
// destination stays as it is.
int IR_MergeDV(const void*, const void*, void*, std::size_t, int) { return kIRErrorUnsupportedFormat; }
// Refuses in the same way, without reading or writing through any of its pointers.
int IR_MergeDVCPRO(const void*, const void*, void*, int, int) { return kIRErrorUnsupportedFormat; }
