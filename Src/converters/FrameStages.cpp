// SPDX-License-Identifier: BSD-3-Clause
#include "converters/FrameStages.h"

#include "ResultCodes.h"

namespace CSC {
namespace {

// The engine's component kind for float samples.
constexpr int kEngineFloatComponents = 4;

}  // namespace

// Runs the plan on each row in place, top to bottom. The plan's Run reports nothing, so this stage
// cannot fail.
int RowsStage::Run(const workingframes::FrameMemory& memory, int width, int height) const {
    for (int y = 0; y < height; ++y) plan_.Run(memory.Row(y), width);
    return 0;
}

int OCIOStage::Run(const workingframes::FrameMemory& memory, int width, int height) const {
    // Whatever nonzero code the processor gives becomes kResultProviderFailed; its own value goes
    // no further.
    const int applied = processor_.ApplyToBGRA(reinterpret_cast<float*>(memory.base), width, height, memory.rowBytes);
    return applied == 0 ? 0 : kResultProviderFailed;
}

int EngineStage::Run(const workingframes::FrameMemory& memory, int width, int height) const {
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    const int applied = KROW::ApplyKROTransform(transform_, memory.base, memory.rowBytes, kEngineFloatComponents, width,
                                                height, KROW::kPacking_BGRA, &options);
    // The engine reports failure as a negative number, which is passed on unchanged. A positive
    // answer is turned into 0, because a stage's nonzero result stands for a failed conversion.
    return applied < 0 ? applied : 0;
}

}  // namespace CSC
