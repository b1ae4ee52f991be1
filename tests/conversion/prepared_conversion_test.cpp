// SPDX-License-Identifier: BSD-3-Clause
// CSC::PreparedConversion against CSC::ConvertAnyToAny on the same frames: results byte for byte
// (frames, and rows converted in pieces on both plans of the model converters), which
// conversions take pieces, the refusals, and a converter kept after the cache lets it go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CSC/CSC.h"
#include "support/scoped_ocio_variable.h"
#include "zelcore.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;
const zel::PixelFormat kBytes = zel::kPixelFormat_BGRA_4444_8u;
constexpr const char* kOptimizedSwitch = "Host.ColorConversion.UseOptimizedModelToModelConversion";

zel::ColorSpace Model(const char* name) { return zel::ColorSpace::Model(name); }

// Samples that take every branch of the row kernels: negative, beyond 1, NaN, zero, and runs of
// plain ones between them, different in every row.
float Sample(int x, int y, int c) {
    // The multipliers move the pattern with column, row and channel. For example, x = 0, y = 0, c
    // = 0 gives 0 and so a NaN, while x = 29 in the same row and channel gives 203 % 101 = 1 and
    // so a zero.
    const int i = (x * 7 + y * 13 + c * 5) % 101;
    if (i == 0) return std::numeric_limits<float>::quiet_NaN();
    if (i == 1) return 0.0f;
    // Covers the first 100 of every 300 columns, which still contain the NaN and zero samples
    // chosen above.
    if (x % 300 < 100) return float(i) / 100.0f;  // a run without negatives
    return (float(i) - 20.0f) / 60.0f;            // -0.33 to 1.35
}

// Builds the same content for the same size every time, so two calls give equal inputs for the two
// conversions under comparison.
Frame FloatFrame(int width, int height) {
    Frame frame;
    EXPECT_EQ(0, VF::CreateVideoFrame(frame, kFloat, width, height, zel::PixelAspectRatio(1, 1), zel::ColorSpace(),
                                      false, false));
    auto* base = static_cast<char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    // Rows are stepped by the frame's own row size, which may be larger than the width needs. The
    // pointer arithmetic is therefore done in bytes.
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    for (int y = 0; y < height; ++y) {
        float* row = reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes);
        // Channel 3 stays at 0.5, a value that is neither 0 nor 1, so a conversion that reset it
        // would differ from one that kept it.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) row[4 * x + c] = c == 3 ? 0.5f : Sample(x, y, c);
    }
    return frame;
}

// The bytes of a frame's rows, padding left out, and its format.
struct Picture {
    zel::PixelFormat format;
    std::vector<unsigned char> bytes;
    // Compares bytes and not floats: a NaN never equals itself as a float, but two NaNs with the
    // same bits count as equal here.
    bool operator==(const Picture& other) const { return format == other.format && bytes == other.bytes; }
};
Picture PictureOf(const Frame& frame) {
    Picture picture{frame->GetPixelType(), {}};
    const zel::Rect bounds = frame->GetBounds();
    const auto* base = static_cast<const unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    // The visible bytes of one line. Copying rowBytes instead would bring padding into the
    // comparison, and its content is not part of the picture.
    const std::size_t lineBytes = zel::UncompressedPixelFormatRowBytes(picture.format, bounds.width);
    for (int y = 0; y < bounds.height; ++y) {
        const unsigned char* row = base + std::ptrdiff_t(y) * rowBytes;
        picture.bytes.insert(picture.bytes.end(), row, row + lineBytes);
    }
    return picture;
}

// Every row of a float frame converted in pieces of piecePixels (the last of a row shorter).
int ConvertInPieces(const CSC::PreparedConversion& prepared, Frame& frame, int piecePixels) {
    auto* base = static_cast<char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const zel::Rect bounds = frame->GetBounds();
    for (int y = 0; y < bounds.height; ++y) {
        float* row = reinterpret_cast<float*>(base + std::ptrdiff_t(y) * rowBytes);
        for (int x = 0; x < bounds.width; x += piecePixels) {
            // The pieces are converted in place. The minimum shortens the last one, so a piece
            // length greater than the width simply gives one piece for the row.
            const int result = prepared.ConvertRowPiece(row + 4 * x, std::min(piecePixels, bounds.width - x));
            // Stops at the first refusal and hands it on. The pieces before it stay converted, so
            // the frame is not usable after a non-zero result.
            if (result != 0) return result;
        }
    }
    return 0;
}

// The optimized-path switch is process-wide and one of the tests leaves it on "false", so it is
// set back to "true" after each test, including one that an ASSERT ended early.
class PreparedConversionTest : public testing::Test {
protected:
    void TearDown() override { zel::DebugDatabase::Instance().SetEntry(kOptimizedSwitch, "true"); }
    ScopedOCIOVariable noVariable_{nullptr};
};

struct Case {
    const char* name;
    zel::ColorSpace from, to;
    // The source format is kFloat in every case, so only the destination's is listed.
    zel::PixelFormat toFormat;
    CSC::ConversionOptions options;
    bool pieces;  // whether the conversion converts pieces of rows
};

// Pieces are expected for conversions between two different model spaces, float to float and
// without options. An 8-bit destination, tone mapping, an OpenColorIO space or an equivalent pair
// each makes the conversion one for whole frames.
std::vector<Case> Cases() {
    CSC::ConversionOptions toneMapped;
    toneMapped.toneMapping = CSC::ToneMapping::kBT2390;
    CSC::ConversionOptions rendered;
    rendered.ocioDisplay = "sRGB";
    rendered.ocioView = "ACES 1.0 - SDR Video";
    return {
        {"BT.709 to PQ", Model("BT.709 RGB Full"), Model("BT.2100 PQ RGB Full"), kFloat, {}, true},
        {"PQ to BT.709", Model("BT.2100 PQ RGB Full"), Model("BT.709 RGB Full"), kFloat, {}, true},
        {"BT.709 to HLG", Model("BT.709 RGB Full"), Model("BT.2100 HLG RGB Full"), kFloat, {}, true},
        {"HLG to BT.709", Model("BT.2100 HLG RGB Full"), Model("BT.709 RGB Full"), kFloat, {}, true},
        {"BT.709 to BT.2020", Model("BT.709 RGB Full"), Model("BT.2020 RGB Full"), kFloat, {}, true},
        {"sRGB to BT.709", Model("sRGB"), Model("BT.709 RGB Full"), kFloat, {}, true},
        {"into 8-bit", Model("BT.709 RGB Full"), Model("BT.2100 PQ RGB Full"), kBytes, {}, false},
        {"tone mapped", Model("BT.2100 PQ RGB Full"), Model("BT.709 RGB Full"), kFloat, toneMapped, false},
        {"OpenColorIO to model", zel::ColorSpace::OCIO("", "ACEScg"), Model("BT.2100 PQ RGB Full"), kFloat, {}, false},
        {"rendered", zel::ColorSpace::OCIO("", "ACES2065-1"), zel::ColorSpace::OCIO("", "sRGB - Display"), kFloat,
         rendered, false},
        {"equivalent", Model("BT.709 RGB Full"), Model("BT.709 RGB Full"), kFloat, {}, false},
        {"equivalent into 8-bit", Model("BT.709 RGB Full"), Model("BT.709 RGB Full"), kBytes, {}, false},
    };
}

TEST_F(PreparedConversionTest, FramesAsConvertAnyToAnyConvertsThem) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const CSC::PreparedConversion prepared(c.from, kFloat, c.to, c.toFormat, zel::ColorManagementSettings(),
                                               c.options);
        ASSERT_EQ(0, prepared.Result());
        // Fixes which conversions take pieces, so a change that silently sends one of them to
        // whole frames fails here even if its pixels are still right.
        EXPECT_EQ(c.pieces, prepared.ConvertsRowPieces());
        // Twice: the second call runs on what the first decided.
        for (int call = 0; call < 2; ++call) {
            // Both frames are made anew for each call, because the conversions overwrite them.
            Frame expected = FloatFrame(300, 3), actual = FloatFrame(300, 3);
            ASSERT_EQ(0, CSC::ConvertAnyToAny(expected, c.from, kFloat, c.to, c.toFormat,
                                              zel::ColorManagementSettings(), c.options));
            ASSERT_EQ(0, prepared.Convert(actual));
            // The format is compared with the bytes, so for the 8-bit cases the frame must also
            // have changed to kBytes.
            EXPECT_TRUE(PictureOf(expected) == PictureOf(actual)) << call;
        }
    }
}

// Pieces give the frame's results whatever their length (multiples of the alignment), on rows of
// widths below, at and across it, with the optimized path and with the generic one.
TEST_F(PreparedConversionTest, RowPiecesGiveTheFrameResults) {
    constexpr int kAlignment = CSC::PreparedConversion::kRowPieceAlignment;
    for (const char* optimized : {"true", "false"}) {
        // Set before the prepared conversion is made and left alone until the pieces are done, so
        // both ways of converting run under the same setting.
        zel::DebugDatabase::Instance().SetEntry(kOptimizedSwitch, optimized);
        for (const Case& c : Cases()) {
            if (!c.pieces) continue;
            const CSC::PreparedConversion prepared(c.from, kFloat, c.to, kFloat, zel::ColorManagementSettings());
            ASSERT_TRUE(prepared.ConvertsRowPieces()) << c.name;
            // The widths give a single pixel, one short of a piece, an exact piece, a piece with
            // one pixel over, and several pieces with a remainder.
            for (int width : {1, kAlignment - 1, kAlignment, kAlignment + 1, 3 * kAlignment + 77}) {
                Frame whole = FloatFrame(width, 2);
                ASSERT_EQ(0, CSC::ConvertAnyToAny(whole, c.from, kFloat, c.to, kFloat, zel::ColorManagementSettings()));
                // A piece length of width need not be a multiple of the alignment. It is allowed
                // because it covers the row in one piece, so no further piece starts at an
                // unaligned column.
                for (int piece : {kAlignment, 2 * kAlignment, width}) {
                    SCOPED_TRACE(std::string(c.name) + ", optimized " + optimized + ", width " + std::to_string(width) +
                                 ", pieces of " + std::to_string(piece));
                    // A fresh frame for each piece length, since the previous one has been
                    // converted in place.
                    Frame pieces = FloatFrame(width, 2);
                    ASSERT_EQ(0, ConvertInPieces(prepared, pieces, piece));
                    EXPECT_TRUE(PictureOf(whole) == PictureOf(pieces));
                }
            }
        }
    }
}

// The refusals ConvertAnyToAny gives, given by every call.
TEST_F(PreparedConversionTest, RefusalsAreConvertAnyToAnys) {
    // A display without a view is an incomplete pair of options and must be refused.
    CSC::ConversionOptions displayOnly;
    displayOnly.ocioDisplay = "sRGB";
    CSC::ConversionOptions peakOutOfRange;
    peakOutOfRange.toneMapping = CSC::ToneMapping::kBT2390;
    // The tone mapping itself is valid, so the peak of 20000 is the one reason for this refusal.
    peakOutOfRange.sourcePeakLuminance = 20000.0f;
    const struct {
        const char* name;
        zel::ColorSpace from, to;
        CSC::ConversionOptions options;
        int result;
    } refusals[] = {
        {"display without view", zel::ColorSpace::OCIO("", "ACEScg"), Model("BT.709 RGB Full"), displayOnly,
         CSC::kResultBadArgument},
        {"peak out of range", Model("BT.2100 PQ RGB Full"), Model("BT.709 RGB Full"), peakOutOfRange,
         CSC::kResultBadArgument},
        {"empty source", zel::ColorSpace(), Model("BT.709 RGB Full"), {}, CSC::kResultFailure},
        {"OpenColorIO to nothing", zel::ColorSpace::OCIO("", "ACEScg"), zel::ColorSpace(), {}, CSC::kResultFailure},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        Frame frame = FloatFrame(8, 1);
        // ConvertAnyToAny is checked against the table first, so the prepared conversion is
        // compared with behaviour confirmed in the same run.
        ASSERT_EQ(r.result,
                  CSC::ConvertAnyToAny(frame, r.from, kFloat, r.to, kFloat, zel::ColorManagementSettings(), r.options));
        const CSC::PreparedConversion prepared(r.from, kFloat, r.to, kFloat, zel::ColorManagementSettings(), r.options);
        // The refusal is already known after construction. Convert and ConvertRowPiece must repeat
        // the same code, so a caller that skips Result() still learns of it.
        EXPECT_EQ(r.result, prepared.Result());
        EXPECT_EQ(r.result, prepared.Convert(frame));
        EXPECT_FALSE(prepared.ConvertsRowPieces());
        float pixel[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        EXPECT_EQ(r.result, prepared.ConvertRowPiece(pixel, 1));
    }
}

TEST_F(PreparedConversionTest, PiecesItCannotTakeAreRefusedUntouched) {
    const CSC::PreparedConversion pieces(Model("BT.709 RGB Full"), kFloat, Model("BT.2100 PQ RGB Full"), kFloat,
                                         zel::ColorManagementSettings());
    // This conversion works for frames but takes no pieces because its source is an OpenColorIO
    // space.
    const CSC::PreparedConversion framesOnly(zel::ColorSpace::OCIO("", "ACEScg"), kFloat, Model("BT.2100 PQ RGB Full"),
                                             kFloat, zel::ColorManagementSettings());
    // Makes sure that the conversion itself is valid, so the refusal of its piece below is about
    // pieces and not about a failed preparation.
    ASSERT_EQ(0, framesOnly.Result());
    float pixel[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float before[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // A null pointer, a count of zero and a negative count are each refused with a result code.
    // Zero pixels is an error here and not an empty success.
    EXPECT_EQ(CSC::kResultBadArgument, pieces.ConvertRowPiece(nullptr, 1));
    EXPECT_EQ(CSC::kResultBadArgument, pieces.ConvertRowPiece(pixel, 0));
    EXPECT_EQ(CSC::kResultBadArgument, pieces.ConvertRowPiece(pixel, -1));
    EXPECT_EQ(CSC::kResultBadArgument, framesOnly.ConvertRowPiece(pixel, 1));
    // All the refused calls that were given the pixel share it, so one comparison at the end shows
    // that none of them wrote to it.
    EXPECT_EQ(0, std::memcmp(before, pixel, sizeof pixel));
}

// The converter is the prepared conversion's as well as the cache's: evicted, it still converts.
TEST_F(PreparedConversionTest, KeepsItsConverterAfterTheCacheLetsItGo) {
    const zel::ColorSpace from = Model("BT.709 RGB Full"), to = Model("BT.2100 HLG RGB Full");
    const CSC::PreparedConversion prepared(from, kFloat, to, kFloat, zel::ColorManagementSettings());
    // The prepared conversion is made before the capacity drops to 1, so it already has its
    // converter when the cache has to let entries go.
    const std::size_t capacity = CSC::SetConverterCacheCapacity(1);
    Frame other = FloatFrame(16, 1);
    // Another pair takes the cache's one place, which pushes out the converter the prepared
    // conversion is using.
    ASSERT_EQ(0, CSC::ConvertFrame(other, Model("BT.2100 PQ RGB Full"), kFloat, Model("BT.2020 RGB Full"), kFloat,
                                   zel::ColorManagementSettings()));
    Frame actual = FloatFrame(600, 2), expected = FloatFrame(600, 2);
    // The frame is converted twice in place, first whole and then in pieces, so both ways are
    // tried after the eviction and errors in either reach the final comparison.
    EXPECT_EQ(0, prepared.Convert(actual));
    EXPECT_EQ(0, ConvertInPieces(prepared, actual, CSC::PreparedConversion::kRowPieceAlignment));
    // Restored before the expected frame is made, and before an ASSERT below could leave the test
    // with the small capacity still in force.
    CSC::SetConverterCacheCapacity(capacity);
    // Applied twice, to match the two conversions that the other frame went through.
    ASSERT_EQ(0, CSC::ConvertAnyToAny(expected, from, kFloat, to, kFloat, zel::ColorManagementSettings()));
    ASSERT_EQ(0, CSC::ConvertAnyToAny(expected, from, kFloat, to, kFloat, zel::ColorManagementSettings()));
    EXPECT_TRUE(PictureOf(expected) == PictureOf(actual));
}

}  // namespace
