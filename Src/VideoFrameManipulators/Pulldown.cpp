// SPDX-License-Identifier: BSD-3-Clause
// The merge of two frames of a pulldown sequence.
#include "VideoFrameManipulators/Contract.h"
#include "VideoFrameManipulators/RendererViews.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

constexpr const char* kMergePulldownFramesName = "VF::VideoFrameManipulators::MergePulldownFrames";
constexpr zel::RenderQuality kMergeQuality = zel::kRenderQuality_High;

// DV frames are merged in their compressed form, DIF block by DIF block.
int MergeDV(const Frame& first, const Frame& second, zel::PixelFormat format) {
    const FrameMemory firstMemory = RequiredMemoryOf(first);
    const FrameMemory secondMemory = RequiredMemoryOf(second);
    const std::uint32_t frameBytes = zel::DVFrameBytes(format);
    // The renderer reads and writes whole DV frames.
    if (firstMemory.dataSize < frameBytes || secondMemory.dataSize < frameBytes) return kResultNoMemoryAccess;
    const int merged =
        format == zel::kPixelFormat_NTSCDV25 || format == zel::kPixelFormat_PALDV25
            ? IR_MergeDV(firstMemory.base, secondMemory.base, firstMemory.base, frameBytes, kMergeQuality)
            : IR_MergeDVCPRO(firstMemory.base, secondMemory.base, firstMemory.base, RendererFormatOf(first),
                             kMergeQuality);
    return RendererResult(merged);
}

}  // namespace

int MergePulldownFrames(const Frame& first, const Frame& second) {
    const zel::PixelFormat format = first->GetPixelType();
    CheckContract(format == second->GetPixelType(), kPixelTypesEqual, kMergePulldownFramesName, __LINE__);
    if (zel::DVFrameBytes(format) != 0) return MergeDV(first, second, format);
    return CopyField(second, first, 1, kMergeQuality);
}

}  // namespace VideoFrameManipulators
}  // namespace VF
