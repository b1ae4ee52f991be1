// SPDX-License-Identifier: BSD-3-Clause
// Deinterlacing in place and the vertical filter, both on memory lines through the renderer's
// cross-dissolve.
#include <cstdint>

#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/RendererViews.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kDeinterlaceName = "VF::VideoFrameManipulators::DeinterlaceVideoFrame";
constexpr const char* kVerticalConvolveName = "VF::VideoFrameManipulators::VerticalConvolve";

constexpr float kHalf = 0.5f;
constexpr zel::RenderQuality kBlendQuality = zel::kRenderQuality_High;

// Which lines DeinterlaceVideoFrame writes: averaged lines firstWritten, firstWritten + 2 ...,
// and the edge line that has only one neighbour in the kept field.
struct DeinterlacePlan {
    int averagedLines;
    int firstWritten;
    bool copyLineOneToZero;     // before the averaging
    bool copyLastButOneToLast;  // after it
};

DeinterlacePlan PlanDeinterlace(int height, bool keptOnOddLines) {
    const int half = height / 2;
    if (height % 2 == 0)
        return keptOnOddLines ? DeinterlacePlan{half - 1, 2, true, false} : DeinterlacePlan{half - 1, 1, false, true};
    return keptOnOddLines ? DeinterlacePlan{half - 1, 2, true, true} : DeinterlacePlan{half, 1, false, false};
}

// destination := the even blend of the two lines, all three in one format.
void BlendLines(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* destination, int format, int width) {
    IR_CrossDissolve(a, 0, format, b, 0, format, destination, 0, format, width, 1, kHalf, kBlendQuality);
}

}  // namespace

void DeinterlaceVideoFrame(const Frame& frame, int field) {
    CheckContract(!frame->GetReadOnly(), kFrameWriteable, kDeinterlaceName, __LINE__);
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const FrameMemory memory = RequiredMemoryOf(frame);
    const int bytesPerPixel = access2D->GetBytesPerPixel();
    if (bytesPerPixel == 0) return;
    const zel::Rect bounds = frame->GetBounds();
    const std::int64_t lineBytes = std::int64_t(bytesPerPixel) * bounds.width;
    // With fewer than two lines there is no other field to rebuild, and the edge copies would
    // reach past the frame.
    if (bounds.height < 2 || !memory.Holds(lineBytes, bounds.height) || !memory.FieldsAddressable()) return;

    const DeinterlacePlan plan = PlanDeinterlace(bounds.height, access2D->FieldStartsOnSecondLine(field));
    const int step = 2 * memory.rowBytes;
    const int format = RendererFormatOf(frame);
    if (plan.copyLineOneToZero) IR_CopyMemory(memory.Line(0), memory.Line(1), std::size_t(lineBytes));
    if (plan.averagedLines > 0) {
        const int f = plan.firstWritten;
        IR_CrossDissolve(memory.Line(f - 1), step, format, memory.Line(f + 1), step, format, memory.Line(f), step,
                         format, bounds.width, plan.averagedLines, kHalf, kBlendQuality);
    }
    if (plan.copyLastButOneToLast)
        IR_CopyMemory(memory.Line(bounds.height - 1), memory.Line(bounds.height - 2), std::size_t(lineBytes));
    frame->SetFieldType(zel::kFieldType_Progressive);
}

void VerticalConvolve(const Frame& source, const Frame& destination) {
    CheckContract(!destination->GetReadOnly(), kDestinationWriteable, kVerticalConvolveName, __LINE__);
    const auto source2D = source.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    FrameMemory from = RequiredMemoryOf(source);
    FrameMemory to = RequiredMemoryOf(destination);
    const int bytesPerPixel = source2D->GetBytesPerPixel();
    if (bytesPerPixel == 0) return;
    const zel::Rect bounds = source->GetBounds();
    const int height = bounds.height;
    const int width = bounds.width;
    if (height < 2) return;

    // Both frames are addressed with the source's lines, in the destination's format.
    from.rowBytes = to.rowBytes = source2D->GetRowBytes();
    const int format = RendererFormatOf(destination);
    const std::int64_t sourceLineBytes = std::int64_t(bytesPerPixel) * width;
    const std::int64_t lineBytes = zel::UncompressedPixelFormatRowBytes(destination->GetPixelType(), width);
    if (lineBytes > sourceLineBytes || !from.Holds(lineBytes, height) || !to.Holds(lineBytes, height)) return;

    BlendLines(from.Line(height - 1), from.Line(height - 2), to.Line(height - 1), format, width);
    // Inner lines: D[k - 1] := blend(blend(S[k], S[k - 2]), S[k - 1]) for k from height - 1 down to
    // 2, in one pass without a scratch line. The walk goes down through memory, so that a frame
    // filtered into itself reads the lines above already filtered, as line-by-line blends do.
    if (height > 2)
        IR_CrossDissolveNeighbours(from.Line(height - 1), from.Line(height - 3), from.Line(height - 2), -from.rowBytes,
                                   to.Line(height - 2), -to.rowBytes, format, width, height - 2);
    BlendLines(from.Line(1), from.Line(0), to.Line(0), format, width);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
