// SPDX-License-Identifier: BSD-3-Clause
// Renderer library: pixel-format conversion and scaling, pixel operations, transient buffers,
// and the renderer colour-space classes with their row operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zelmediatypes.h"

// ---------------------------------------------------------------------------------------------
// Renderer pixel formats. Fixed codes: 4 8-bit BGRA, 0x1004 8-bit ARGB, 0x104 float BGRA,
// 0x905 float VUYA (BT.601 matrix), 0xB05 float VUYA (BT.709 matrix). Bit 12 marks A R G B order;
// bits 2-3 the alpha handling (4 straight, 8 premultiplied, 12 ignore alpha).
constexpr int kIRFormat_BGRA_8u = 0x004;
constexpr int kIRFormat_ARGB_8u = 0x1004;
constexpr int kIRFormat_BGRA_32f = 0x104;
constexpr int kIRFormat_VUYA_32f = 0x905;
constexpr int kIRFormat_VUYA_32f_709 = 0xB05;
// The other formats on the same pattern (bit 0 YUV, bits 6-7 depth: 0x40 15u, 0x80 10-bit; bit 8
// float; bit 9 BT.709 matrix; bit 10 packed 4:2:2; bit 11 V U Y A order). Formats without an alpha
// sample carry 12.
constexpr int kIRFormat_BGRX_8u = 0x00C;
constexpr int kIRFormat_BGRA_15u = 0x044;
constexpr int kIRFormat_ARGB_15u = 0x1044;
constexpr int kIRFormat_ARGB_32f = 0x1104;
constexpr int kIRFormat_VUYA_8u = 0x805;
constexpr int kIRFormat_VUYA_8u_709 = 0xA05;
constexpr int kIRFormat_VUYA_15u = 0x845;
constexpr int kIRFormat_UYVY_8u = 0x40D;
constexpr int kIRFormat_RGB_10u = 0x08C;
constexpr int kIRFormatYUVBit = 0x1;
constexpr int kIRFormatDepthMask = 0xC0, kIRFormatDepth15u = 0x40, kIRFormatDepth10u = 0x80;
constexpr int kIRFormatFloatBit = 0x100;
constexpr int kIRFormat709Bit = 0x200;
constexpr int kIRFormatPacked422Bit = 0x400;
constexpr int kIRFormatVUYABit = 0x800;
constexpr int kIRFormatARGBBit = 0x1000;
constexpr int kIRFormatAlphaMask = 0xC;
constexpr int kIRFormatAlphaStraight = 4, kIRFormatAlphaPremultiplied = 8, kIRFormatAlphaIgnore = 12;

constexpr int kIRErrorBadArgument = -1;
constexpr int kIRErrorUnsupportedFormat = -16;

// The renderer format of a pixel format, 0 for formats the renderer cannot address.
int IR_ZELPixelFormatToIRPixelFormat(const zel::PixelFormat& format);
// The inverse on every supported format; an empty format (both words 0) for unknown codes.
zel::PixelFormat IR_IRPixelFormatToZELPixelFormat(int irFormat);
// The colour space a renderer format implies: BT.709 or BT.601 YUV by matrix variant for YUV,
// "BT.709 RGB Full" for integer RGB, the OR709 working space for float RGB.
zel::ColorSpace IR_PixelFormatToColorSpace(int irFormat);
// True when memory line 0 holds the bottom picture row (every format of ours).
bool IR_IsOriginBottomLeft(int irFormat);

// The flags every caller passes to IR_Convert.
constexpr int kIRConvertFlags = 4;

// Converts width x height pixels between any two supported formats: packing, depth, range, and
// between YUV and RGB the format's matrix. In place when the pointers and row bytes are equal and
// the pixel sizes match. flags: kIRConvertFlags. Returns 0 or a negative code.
int IR_Convert(const void* source, int sourceRowBytes, int sourceFormat, void* destination, int destinationRowBytes,
               int destinationFormat, int width, int height, int flags);

// Conversion plus scaling; filter by quality (nearest below 3, bilinear from 3). Field types other
// than 0 keep the two fields apart when scaling vertically. Returns 0 or a negative code
// (kIRErrorUnsupportedFormat for unsupported formats).
int IR_ScaleConvert(const void* source, int sourceRowBytes, int sourceWidth, int sourceHeight, int sourceFormat,
                    int sourceFieldType, void* destination, int destinationRowBytes, int destinationWidth,
                    int destinationHeight, int destinationFormat, int destinationFieldType, int quality);

// The address of pixel (x, y) of a buffer. Returns 0 or a negative code.
int IR_ClipBufferToRect(void* address, int rowBytes, int format, int x, int y, void** pixelAddress);

// destination = first + amount * (second - first), in the format's own sample type, rounded.
// Each destination line is the same memory as its source lines or apart from them. Half-way
// blends into destinations that span far more than the caches hold are written past them.
int IR_CrossDissolve(const void* first, int firstRowBytes, int firstFormat, const void* second, int secondRowBytes,
                     int secondFormat, void* destination, int destinationRowBytes, int destinationFormat, int width,
                     int height, float amount, int quality);

// The 1/4, 1/2, 1/4 filter of three lines in one pass: each destination line := the half-way
// IR_CrossDissolve of (the half-way IR_CrossDissolve of the first and second lines) and the centre
// line, bit for bit those two calls, without the intermediate line. All four in one format; line
// y of a source at its address + y x sourceRowBytes (negative row bytes walk down through memory).
// Each destination line is the same memory as its source lines or apart from them. Destinations
// that span far more than the caches hold are written past them. Returns 0 or a negative code.
int IR_CrossDissolveNeighbours(const void* first, const void* second, const void* centre, int sourceRowBytes,
                               void* destination, int destinationRowBytes, int format, int width, int height);

void IR_CopyMemory(void* destination, const void* source, std::size_t byteCount);

// A 16-byte aligned scratch block; nullptr when it cannot be had. Free with both words.
void* IR_AllocateTransientMemoryBlock(std::size_t size, void** handle, std::uintptr_t* secondWord);
void IR_FreeTransientMemoryBlock(void* handle, std::uintptr_t secondWord);

// A scratch pixel buffer of the format. Returns 0 and fills the four outputs, or a negative code.
int IR_AllocateTransientPixelBuffer(int format, int width, int height, void** handle, void** pixels, int* rowBytes,
                                    void** secondHandle);
void IR_FreeTransientPixelBuffer(int format, void* handle, void* secondHandle);

// alpha = max - alpha on every pixel. Returns 0 or a negative code.
int IR_InvertAlpha(const void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int format,
                   int width, int height);
// Copies the pixels and sets alpha to the value (1.0 = opaque, scaled to the format).
int IR_CopyAndSetAlpha(const void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int format,
                       int width, int height, float alpha);
// Reverses the order of the lines.
int IR_FlipInPlace(void* base, int rowBytes, int width, int height, int format);

// DV merges. There is no DV codec here: the destination is left as it is and the result is
// kIRErrorUnsupportedFormat.
int IR_MergeDV(const void* first, const void* second, void* destination, std::size_t size, int quality);
int IR_MergeDVCPRO(const void* first, const void* second, void* destination, int format, int quality);

// ---------------------------------------------------------------------------------------------
namespace IR {

// 3x3 matrix, nine floats, row-major. Applied to a working pixel it maps (ch2, ch1, ch0), that is
// (R, G, B): ch2 = row 0 · v, ch1 = row 1 · v, ch0 = row 2 · v. A × B applies B first.
struct CSMatrix {
    float m[9];

    CSMatrix() : CSMatrix(1.0f) {}
    explicit CSMatrix(float diagonal);
    CSMatrix(float d0, float d1, float d2);
    explicit CSMatrix(const float (&rowMajor)[9]);

    float operator()(int row, int column) const { return m[row * 3 + column]; }
    float& operator()(int row, int column) { return m[row * 3 + column]; }
    CSMatrix operator*(const CSMatrix& other) const;
    // The inverse; the identity when the matrix is singular.
    CSMatrix Inverted() const;

    // In place on a working pixel's channels 0 to 2 (B, G, R order in memory).
    void ApplyToPixel(float* pixel) const {
        const float r = pixel[2], g = pixel[1], b = pixel[0];
        pixel[2] = m[0] * r + m[1] * g + m[2] * b;
        pixel[1] = m[3] * r + m[4] * g + m[5] * b;
        pixel[0] = m[6] * r + m[7] * g + m[8] * b;
    }
};

// ColorSpace::WorkingSpace numbers.
enum WorkingSpaceNumber : int {
    kWorkingSpaceBT709 = 0,
    kWorkingSpaceBT2020 = 1,
    kWorkingSpaceDCIP3 = 2,
    kWorkingSpaceP3D65 = 3,
};

// Chromaticities x, y of red, green, blue, and the white point.
struct ColorPrimaries {
    float primaries[6];
    float white[2];
};

// The float samples a prepared row conversion reads or writes: B G R A, or V U Y A with the
// BT.709 matrix (the layout kIRFormat_VUYA_32f_709) or with the BT.2020 luma weights (the
// Rec2020ColorSpace YUV rows). V U Y A samples read are first taken within plus or minus the
// light limit (NaN passes), as a matrix before any curve needs.
enum class RowSamples { kBGRA, kVUYA709, kVUYA2020 };

// A row operation of a colour space prepared once (ColorSpace::PrepareFromRec709 and
// PrepareToRec709): its matrix is computed when it is made, and each Run decides the instruction
// set (zel::UsableInstructionSet) and the floating-point mode (subnormals count as zero; the
// caller's mode comes back) once for all its rows. Runs read only the object, so any number of
// threads may run one at once. A default-constructed one converts nothing.
class RowConversion {
public:
    // What the colour space decided; the rows read it.
    struct Plan {
        int operation = 0;
        float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        bool nonnegative = true;   // no coefficient has its sign bit set
        bool limitsLight = false;  // the matrix can take decoded light beyond the encode's limit
        bool copies = false;       // the conversion is the identity: rows are only copied
        RowSamples input = RowSamples::kBGRA;
        RowSamples output = RowSamples::kBGRA;
    };

    // The kernels take rows in runs of this many pixels from the first, each deciding its branches
    // (signs, light limits) for itself: a run's results depend only on its own pixels.
    static constexpr int kRunPixels = 64;

    RowConversion() = default;
    explicit RowConversion(const Plan& plan) : plan_(plan), ready_(true) {}

    // height rows of width pixels, rows rowBytes apart; source and destination may be the same
    // memory (in place), and either stride may be 0 for a single row.
    void Run(const float* source, std::ptrdiff_t sourceRowBytes, float* destination, std::ptrdiff_t destinationRowBytes,
             int width, int height) const;
    void Run(float* pixels, std::ptrdiff_t rowBytes, int width, int height) const {
        Run(pixels, rowBytes, pixels, rowBytes, width, height);
    }
    bool empty() const { return !ready_; }
    const Plan& plan() const { return plan_; }

private:
    Plan plan_;
    bool ready_ = false;
};

// A renderer colour space: primaries, white and an encoding; row operations convert B, G, R, A
// float rows between display-referred BT.709 (BT.1886, gamma 2.4) and this space.
class ColorSpace {
public:
    explicit ColorSpace(const ColorPrimaries& primaries, bool whiteAdapted = true);
    virtual ~ColorSpace() = default;

    const ColorPrimaries& Primaries() const { return primaries_; }

    // RGB to XYZ and XYZ to RGB, computed in double and stored as float. Idempotent.
    void CalculateMatrices();
    const CSMatrix& RGBToXYZ() const;
    const CSMatrix& XYZToRGB() const;

    // Linear RGB in source's primaries to linear RGB in destination's primaries.
    static CSMatrix CalculateConversionMatrix(const ColorSpace& source, const ColorSpace& destination);

    // The renderer's working spaces by number (WorkingSpaceNumber).
    static const ColorSpace& WorkingSpace(int number);

    // Rows of width B, G, R, A float pixels; source and destination may be the same row.
    // scale is an extra linear-light matrix applied between the two encodings.
    virtual void ConvertPixelsFromRec709(const float* source, float* destination, int width, bool reserved,
                                         const CSMatrix& scale) const;
    virtual void ConvertPixelsToRec709(const float* source, float* destination, int width, bool reserved,
                                       const CSMatrix& scale) const;
    // The same operations prepared for many rows, with the samples read (input) and written
    // (output): one call converts a whole frame, with the results of the row operations above
    // (through the YUV rows and IR_Convert's BT.709 matrix where a side is V U Y A).
    RowConversion PrepareFromRec709(const CSMatrix& scale, RowSamples input = RowSamples::kBGRA,
                                    RowSamples output = RowSamples::kBGRA) const {
        return Prepare(true, scale, input, output);
    }
    RowConversion PrepareToRec709(const CSMatrix& scale, RowSamples input = RowSamples::kBGRA,
                                  RowSamples output = RowSamples::kBGRA) const {
        return Prepare(false, scale, input, output);
    }

protected:
    // The row operation of this class's encoding: BT.1886 (gamma 2.4) on its own primaries.
    virtual RowConversion Prepare(bool fromRec709, const CSMatrix& scale, RowSamples input, RowSamples output) const;

    ColorPrimaries primaries_;
    bool whiteAdapted_;
    bool matricesReady_ = false;
    CSMatrix rgbToXyz_;
    CSMatrix xyzToRgb_;
    // Linear BT.709 RGB to linear RGB in these primaries and back, computed with the others.
    CSMatrix fromRec709_;
    CSMatrix toRec709_;
};

// From six chromaticities and two white-point values; whiteAdapted is false only for CIE XYZ
// primaries (H.273 code 10).
class CustomColorSpace : public ColorSpace {
public:
    CustomColorSpace(const float* primaries, int primariesCount, const float* white, int whiteCount, bool whiteAdapted);
};

class Rec709ColorSpace : public ColorSpace {
public:
    Rec709ColorSpace();
    void ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const override;
    void ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const override;
};

// BT.2020 primaries, BT.1886 display encoding; also the YUV row operations of the optimized path.
class Rec2020ColorSpace : public ColorSpace {
public:
    Rec2020ColorSpace();
    void ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const override;
    void ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const override;
    // V, U, Y, A rows to B, G, R, A rows and back, BT.2020 luma weights.
    void ConvertPixelsFromYUVtoRGB(const float* source, float* destination, int width) const;
    void ConvertPixelsFromRGBtoYUV(const float* source, float* destination, int width) const;
};

// SMPTE ST 2084 in absolute cd/m² (linear 1.0 = 1 cd/m²).
class PQColorSpace : public ColorSpace {
public:
    PQColorSpace(const ColorPrimaries& primaries, bool reserved);
    PQColorSpace(bool reserved1, bool reserved2);  // BT.2020 primaries
    void ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const override;
    void ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const override;

protected:
    RowConversion Prepare(bool fromRec709, const CSMatrix& scale, RowSamples input, RowSamples output) const override;
};

// ITU-R BT.2100 HLG, display-referred, nominal peak 1000 cd/m² (linear 1.0 = 1 cd/m²).
class HLGColorSpace : public ColorSpace {
public:
    HLGColorSpace();
    void ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const override;
    void ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const override;

protected:
    RowConversion Prepare(bool fromRec709, const CSMatrix& scale, RowSamples input, RowSamples output) const override;
};

}  // namespace IR
