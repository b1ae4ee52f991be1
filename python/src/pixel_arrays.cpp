// SPDX-License-Identifier: BSD-3-Clause
#include "pixel_arrays.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "failure.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// Checks numpy arrays, describes them as strided views and chooses the loops that move their
// samples to and from B G R A float pixels. PixelArrayArgument comes first, since ViewOf relies on
// the shape and dtype it has accepted; a RowCodec then picks its kernels from the view. The table
// kSampleTypes ties this together: dtype matching, names, result types and kernels all come from
// it. Integer samples are scaled to 0 to 1, float samples keep their values.
constexpr int kRGB = 3;
constexpr int kRGBA = 4;

// The working pixel's channel order: B G R A.
constexpr int kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;

Failure ArrayFailure(const std::string& message) { return Failure(FailureKind::kArrayError, message); }

// Copies the bytes because a strided array may hold samples at addresses not aligned for T, where
// reading through a cast pointer would be undefined.
template <typename T>
T LoadSample(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void StoreSample(char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

float FloatFromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// IEEE 754 binary16 to binary32, exactly (every half is a float).
float HalfToFloat(std::uint16_t half) {
    // Moves the sign from bit 15 to bit 31.
    const std::uint32_t sign = std::uint32_t(half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1Fu;
    const std::uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1Fu) return FloatFromBits(sign | 0x7F800000u | (mantissa << 13));  // infinity, NaN
    // The exponent's bias goes from 15 to 127, hence 112, and the mantissa widens from 10 to 23
    // bits, hence 13. 0x3C00 has exponent 15, which becomes 127: the value 1.
    if (exponent != 0) return FloatFromBits(sign | ((exponent + 112u) << 23) | (mantissa << 13));
    // Zero comes this way too, with mantissa 0; negating the result keeps a negative zero
    // negative.
    const float magnitude = float(mantissa) * 5.9604645e-8f;  // subnormal: mantissa x 2^-24
    return sign ? -magnitude : magnitude;
}

// Integer codes as the renderer codes its integer formats: value = code / largest, code = the value
// times the largest, clamped (NaN to 0) and rounded half up.
template <typename Code, int kLargest>
struct IntegerSamples {
    using Storage = Code;
    static float Decode(Code code) { return float(code) / float(kLargest); }
    static Code Encode(float value) {
        float v = value * float(kLargest);
        // Written so that NaN, for which every comparison is false, takes the 0. Both clamps must
        // precede the conversion to int, which is undefined for values out of its range.
        v = v > 0.0f ? v : 0.0f;
        v = v < float(kLargest) ? v : float(kLargest);
        // The cast cuts off the fraction, so adding 0.5 rounds: for 8 bits, 0.5 becomes 127.5,
        // then 128. The largest code plus 0.5 is cut back to the largest code.
        return Code(int(v + 0.5f));
    }
};
using UInt8Samples = IntegerSamples<std::uint8_t, 255>;
using UInt16Samples = IntegerSamples<std::uint16_t, 65535>;

// Has no Encode, because float16 arrays are only read; their results come as float32.
struct Float16Samples {
    using Storage = std::uint16_t;
    static float Decode(std::uint16_t half) { return HalfToFloat(half); }
};

struct Float32Samples {
    using Storage = float;
    static float Decode(float value) { return value; }
    // Nothing is clamped: negative values, values above 1 and NaN are stored as they are.
    static float Encode(float value) { return value; }
};

// A packed row has its strides known here, which lets the compiler vectorise the loop.
template <typename Samples, int kChannels, bool kPacked>
void LoadRowOf(const char* row, std::ptrdiff_t pixelStride, std::ptrdiff_t channelStride, int width, float* bgra) {
    using Storage = typename Samples::Storage;
    // The strides passed in are ignored here, so a packed kernel may be chosen only for an array
    // whose strides equal these.
    if (kPacked) {
        pixelStride = kChannels * std::ptrdiff_t(sizeof(Storage));
        channelStride = sizeof(Storage);
    }
    // The strides are signed, so a flipped numpy view, with negative strides, is walked correctly.
    for (int x = 0; x < width; ++x, row += pixelStride, bgra += 4) {
        bgra[kRed] = Samples::Decode(LoadSample<Storage>(row));
        bgra[kGreen] = Samples::Decode(LoadSample<Storage>(row + channelStride));
        bgra[kBlue] = Samples::Decode(LoadSample<Storage>(row + 2 * channelStride));
        // Pixels without alpha are given 1, opaque. The fourth sample is read only when the array
        // has one.
        bgra[kAlpha] = kChannels == kRGBA ? Samples::Decode(LoadSample<Storage>(row + 3 * channelStride)) : 1.0f;
    }
}

template <typename Samples, int kChannels, bool kPacked>
void StoreRowOf(const float* bgra, char* row, std::ptrdiff_t pixelStride, std::ptrdiff_t channelStride, int width) {
    using Storage = typename Samples::Storage;
    if (kPacked) {
        pixelStride = kChannels * std::ptrdiff_t(sizeof(Storage));
        channelStride = sizeof(Storage);
    }
    for (int x = 0; x < width; ++x, row += pixelStride, bgra += 4) {
        StoreSample(row, Samples::Encode(bgra[kRed]));
        StoreSample(row + channelStride, Samples::Encode(bgra[kGreen]));
        StoreSample(row + 2 * channelStride, Samples::Encode(bgra[kBlue]));
        // For a three-channel array alpha is dropped.
        if (kChannels == kRGBA) StoreSample(row + 3 * channelStride, Samples::Encode(bgra[kAlpha]));
    }
}

// The kernels of one sample type, by channel count and packing.
struct RowKernels {
    RowCodec::LoadRow load[2][2];  // [RGBA][packed]
    RowCodec::StoreRow store[2][2];
};

// Leaves the store kernels null, for a sample type that cannot be written.
template <typename Samples>
constexpr RowKernels LoadKernels() {
    return {{{LoadRowOf<Samples, kRGB, false>, LoadRowOf<Samples, kRGB, true>},
             {LoadRowOf<Samples, kRGBA, false>, LoadRowOf<Samples, kRGBA, true>}},
            {}};
}

// Instantiates the store loops as well, so Samples needs an Encode; Float16Samples would not
// compile here.
template <typename Samples>
constexpr RowKernels Kernels() {
    RowKernels kernels = LoadKernels<Samples>();
    kernels.store[0][0] = StoreRowOf<Samples, kRGB, false>;
    kernels.store[0][1] = StoreRowOf<Samples, kRGB, true>;
    kernels.store[1][0] = StoreRowOf<Samples, kRGBA, false>;
    kernels.store[1][1] = StoreRowOf<Samples, kRGBA, true>;
    return kernels;
}

// The sample types: numpy's kind character and item size, the name, the type results come in and
// the row kernels.
struct SampleTypeEntry {
    SampleType type;
    char kind;
    int itemSize;
    const char* name;
    SampleType result;
    RowKernels kernels;
};

const SampleTypeEntry kSampleTypes[] = {
    {SampleType::kUInt8, 'u', 1, "uint8", SampleType::kUInt8, Kernels<UInt8Samples>()},
    {SampleType::kUInt16, 'u', 2, "uint16", SampleType::kUInt16, Kernels<UInt16Samples>()},
    {SampleType::kFloat16, 'f', 2, "float16", SampleType::kFloat32, LoadKernels<Float16Samples>()},
    {SampleType::kFloat32, 'f', 4, "float32", SampleType::kFloat32, Kernels<Float32Samples>()},
};

const SampleTypeEntry& EntryOf(SampleType type) {
    for (const SampleTypeEntry& entry : kSampleTypes)
        if (entry.type == type) return entry;
    return kSampleTypes[0];
}

// Byte order is not compared, so a float32 array of the other order matches too and is dealt with
// by PixelArrayArgument. Gives null for a type outside the table, such as int32.
const SampleTypeEntry* EntryOf(const py::dtype& dtype) {
    for (const SampleTypeEntry& entry : kSampleTypes)
        if (dtype.kind() == entry.kind && dtype.itemsize() == entry.itemSize) return &entry;
    return nullptr;
}

std::string SupportedTypes() {
    std::string names;
    for (const SampleTypeEntry& entry : kSampleTypes) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i) text += (i ? ", " : "") + std::to_string(array.shape(i));
    // One dimension is written with a trailing comma, as Python writes it: (5,).
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// The first and one past the last byte an array's samples span.
void Span(const PixelArray& a, const char*& first, const char*& end) {
    const std::ptrdiff_t extents[3][2] = {
        {a.rowStride, a.height}, {a.pixelStride, a.width}, {a.channelStride, a.channels}};
    const char* low = a.data;
    const char* high = a.data;
    for (const auto& extent : extents) {
        // The distance from the first to the last element along this axis. A negative one lowers
        // the start, any other raises the end.
        const std::ptrdiff_t reach = extent[0] * (extent[1] - 1);
        (reach < 0 ? low : high) += reach;
    }
    first = low;
    // high points at the start of the last sample, so its size is added. Two rows of four uint8
    // RGB pixels with row stride -12 span from data - 12 to data + 12, 24 bytes.
    end = high + EntryOf(a.type).itemSize;
}

}  // namespace

// Compares where samples lie and how they are read, not the height, width or channel count.
bool PixelArray::SameLayout(const PixelArray& other) const {
    return data == other.data && rowStride == other.rowStride && pixelStride == other.pixelStride &&
           channelStride == other.channelStride && type == other.type;
}

// The ranges are half open, so arrays that merely touch do not overlap. The test errs towards
// true: the left and right halves of one picture share no sample, yet their ranges cross.
bool PixelArray::Overlaps(const PixelArray& other) const {
    const char *first, *end, *otherFirst, *otherEnd;
    Span(*this, first, end);
    Span(other, otherFirst, otherEnd);
    return first < otherEnd && otherFirst < end;
}

// The result may be a new array, so callers must go on with it and not with value. With mayCopy
// false, the other byte order is an error, since results written to a copy would never reach the
// caller's array.
py::array PixelArrayArgument(const py::handle& value, const char* argument, bool mayCopy) {
    if (!py::isinstance<py::array>(value))
        throw ArrayFailure(std::string(argument) + " must be a numpy array of pixels, not " +
                           py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
    py::array array = py::reinterpret_borrow<py::array>(value);
    if (array.ndim() != 3 || (array.shape(2) != kRGB && array.shape(2) != kRGBA))
        throw ArrayFailure(std::string(argument) + " has shape " + ShapeText(array) +
                           "; pixels are height x width x 3 (R G B) or height x width x 4 (R G B A)");
    // Later code counts on at least one pixel: Span, for one, takes extent minus 1.
    if (array.shape(0) < 1 || array.shape(1) < 1)
        throw ArrayFailure(std::string(argument) + " has shape " + ShapeText(array) + ", which holds no pixel");
    // These limits let ViewOf narrow both extents to int without loss, and keep 16 times the width
    // within an int as well.
    if (array.shape(0) > INT_MAX || array.shape(1) > INT_MAX / 16)
        throw ArrayFailure(std::string(argument) + " has shape " + ShapeText(array) +
                           ", larger than the library takes");
    const py::dtype dtype = array.dtype();
    if (!EntryOf(dtype))
        throw ArrayFailure(std::string(argument) + " has dtype " +
                           py::str(static_cast<const py::handle&>(dtype)).cast<std::string>() +
                           "; the samples must be one of " + SupportedTypes());
    // Byte order '=' or '|' is the machine's; only '<' or '>' of the other order needs the copy.
    const char order = dtype.attr("byteorder").cast<std::string>()[0];
    const char native = py::dtype::of<std::uint16_t>().attr("byteorder").cast<std::string>()[0];
    if (order != '=' && order != '|' && order != native) {
        if (!mayCopy)
            throw ArrayFailure(std::string(argument) +
                               " holds its samples in the other byte order; results are "
                               "written in the machine's");
        // astype returns a new reference; release and steal hand it over without changing its
        // count.
        return py::reinterpret_steal<py::array>(array.attr("astype")(dtype.attr("newbyteorder")("=")).release());
    }
    return array;
}

// The view holds no reference, so array must outlive it. The pointer loses its const for reading
// and writing alike; only a view asked for with writeable true has been checked for writing.
PixelArray ViewOf(const py::array& array, const char* argument, bool writeable) {
    if (writeable && !array.writeable()) throw ArrayFailure(std::string(argument) + " is read-only");
    PixelArray view;
    view.data = static_cast<char*>(const_cast<void*>(array.data()));
    view.height = int(array.shape(0));
    view.width = int(array.shape(1));
    view.channels = int(array.shape(2));
    // EntryOf gives null for an unsupported dtype, so the array must have passed
    // PixelArrayArgument.
    view.type = EntryOf(array.dtype())->type;
    view.rowStride = array.strides(0);
    view.pixelStride = array.strides(1);
    view.channelStride = array.strides(2);
    return view;
}

SampleType ResultType(SampleType type) { return EntryOf(type).result; }

const char* NameOf(SampleType type) { return EntryOf(type).name; }

py::dtype DTypeOf(SampleType type) { return py::dtype(EntryOf(type).name); }

// The samples are not initialised, so the caller has to write every one. The layout is C order
// without gaps, which RowCodec recognises as packed.
py::array NewPixelArray(int height, int width, int channels, SampleType type) {
    return py::array(DTypeOf(type), std::vector<py::ssize_t>{height, width, channels});
}

RowCodec::RowCodec(const PixelArray& array) : array_(array) {
    const SampleTypeEntry& entry = EntryOf(array.type);
    const bool rgba = array.channels == kRGBA;
    // uint8 RGB is packed with channel stride 1 and pixel stride 3. The row stride does not
    // matter, as the kernels handle one row at a time, so a crop of a packed picture still counts.
    const bool packed =
        array.channelStride == entry.itemSize && array.pixelStride == std::ptrdiff_t(array.channels) * entry.itemSize;
    load_ = entry.kernels.load[rgba][packed];
    store_ = entry.kernels.store[rgba][packed];
    if (packed && array.type == SampleType::kFloat32) {
        const FloatRowKernels& bulk = FloatRowKernelsFor(zel::UsableInstructionSet());
        // Counts the pixels' bytes without gaps between rows: 1920 x 1080 RGBA floats are
        // 33177600.
        const std::size_t bytes = std::size_t(array.height) * std::size_t(array.pixelStride) * std::size_t(array.width);
        bulkLoad_ = bulk.load[rgba];
        streams_ = bytes >= kStreamingStoreBytes;
        bulkStore_ = streams_ ? bulk.streamingStore[rgba] : bulk.store[rgba];
    }
}

// Streaming stores are weakly ordered, so they have to be ordered before another thread reads the
// pixels. Results should be handed on only after the codec that wrote them is destroyed.
RowCodec::~RowCodec() {
    if (streams_) OrderStreamingStores();
}

}  // namespace csc_python
