// SPDX-License-Identifier: BSD-3-Clause
// numpy pixel arrays as the module takes them: H x W x 3 (R G B) or H x W x 4 (R G B A) of uint8,
// uint16, float16 or float32, in any layout numpy makes (strided, reversed, transposed), read and
// written in place through their byte strides. The library's working pixels are float B G R A:
// integer samples are fractions of their largest code, float samples are light as it is.
#pragma once

#include <cstddef>

#include <pybind11/numpy.h>

#include "pixel_row_kernels.h"

namespace csc_python {

enum class SampleType { kUInt8, kUInt16, kFloat16, kFloat32 };

struct PixelArray {
    char* data = nullptr;  // sample 0 of pixel 0 of row 0
    int height = 0;
    int width = 0;
    int channels = 0;
    SampleType type = SampleType::kFloat32;
    std::ptrdiff_t rowStride = 0;  // bytes, any sign
    std::ptrdiff_t pixelStride = 0;
    std::ptrdiff_t channelStride = 0;

    char* Row(int y) const { return data + std::ptrdiff_t(y) * rowStride; }
    bool SameLayout(const PixelArray& other) const;
    // Whether the bytes the two arrays span overlap at all.
    bool Overlaps(const PixelArray& other) const;
};

// The array an argument gives, as the module reads it: a numpy array of a supported dtype in the
// machine's byte order. A byte-swapped one is copied when mayCopy (an input), refused otherwise (an
// array to write into); nothing else is copied. Throws an ArrayError failure naming the argument
// for any other object, dtype or shape.
pybind11::array PixelArrayArgument(const pybind11::handle& value, const char* argument, bool mayCopy);

// The view of an array PixelArrayArgument accepted. With writeable, a read-only array is refused.
PixelArray ViewOf(const pybind11::array& array, const char* argument, bool writeable);

// The dtype results of this sample type come in: the same for integers, float32 for floats.
SampleType ResultType(SampleType type);
pybind11::dtype DTypeOf(SampleType type);
const char* NameOf(SampleType type);

// A new C-contiguous array of the shape given.
pybind11::array NewPixelArray(int height, int width, int channels, SampleType type);

// One array's rows to and from float B G R A working pixels, with the kernel for its sample type,
// channel count and packing chosen once, here. Alpha of an R G B array loads as 1 and is not stored.
// Integer samples store rounded to nearest and clamped to their codes; float samples store as they
// are, out-of-range light included.
class RowCodec {
public:
    explicit RowCodec(const PixelArray& array);
    // Streaming stores are ordered before anything that follows (another thread reading them).
    ~RowCodec();
    RowCodec(const RowCodec&) = delete;
    RowCodec& operator=(const RowCodec&) = delete;

    void Load(int y, float* bgra) const { Load(y, 0, array_.width, bgra); }
    void Store(const float* bgra, int y) const { Store(bgra, y, 0, array_.width); }
    // count pixels of row y from pixel x.
    void Load(int y, int x, int count, float* bgra) const {
        const char* pixel = array_.Row(y) + std::ptrdiff_t(x) * array_.pixelStride;
        const int done = bulkLoad_ ? bulkLoad_(reinterpret_cast<const float*>(pixel), count, bgra) : 0;
        load_(pixel + done * array_.pixelStride, array_.pixelStride, array_.channelStride, count - done,
              bgra + 4 * done);
    }
    void Store(const float* bgra, int y, int x, int count) const {
        char* pixel = array_.Row(y) + std::ptrdiff_t(x) * array_.pixelStride;
        const int done = bulkStore_ ? bulkStore_(bgra, count, reinterpret_cast<float*>(pixel)) : 0;
        store_(bgra + 4 * done, pixel + done * array_.pixelStride, array_.pixelStride, array_.channelStride,
               count - done);
    }

    using LoadRow = void (*)(const char* row, std::ptrdiff_t pixelStride, std::ptrdiff_t channelStride, int width,
                             float* bgra);
    using StoreRow = void (*)(const float* bgra, char* row, std::ptrdiff_t pixelStride, std::ptrdiff_t channelStride,
                              int width);

private:
    PixelArray array_;
    LoadRow load_;
    StoreRow store_;  // null for float16, which no result is stored in
    // Packed float32 rows: the vector kernels that do most of a row before load_ and store_ finish it.
    BulkLoad bulkLoad_ = nullptr;
    BulkStore bulkStore_ = nullptr;
    bool streams_ = false;
};

}  // namespace csc_python
