// SPDX-License-Identifier: BSD-3-Clause
// The stages a composed conversion runs over its whole float working frame, one after another:
// rows of the library's own steps, an OpenColorIO processor, a colour-engine transform. Each works
// in place on B G R A floats (V U Y A where a model side codes YUV).
#pragma once

#include <memory>
#include <vector>

#include "krow.h"
#include "ocioprovider.h"
#include "rows/RowPlan.h"
#include "rows/WorkingFrames.h"

namespace CSC {

class FrameStage {
public:
    virtual ~FrameStage() = default;
    // 0, or the result code of the conversion.
    virtual int Run(const workingframes::FrameMemory& memory, int width, int height) const = 0;
};

using FrameStages = std::vector<std::shared_ptr<const FrameStage>>;

// A plan of row steps on every row.
class RowsStage : public FrameStage {
public:
    explicit RowsStage(RowPlan plan) : plan_(std::move(plan)) {}
    int Run(const workingframes::FrameMemory& memory, int width, int height) const override;

private:
    const RowPlan plan_;
};

// An OpenColorIO processor on the whole frame, alpha left out.
class OCIOStage : public FrameStage {
public:
    explicit OCIOStage(const OCIOProcessor& processor) : processor_(processor) {}
    int Run(const workingframes::FrameMemory& memory, int width, int height) const override;

private:
    const OCIOProcessor processor_;
};

// A colour-engine transform on the whole frame, in the engine's float B G R A packing.
class EngineStage : public FrameStage {
public:
    explicit EngineStage(KROW::TransformHandle transform) : transform_(std::move(transform)) {}
    int Run(const workingframes::FrameMemory& memory, int width, int height) const override;

private:
    const KROW::TransformHandle transform_;
};

}  // namespace CSC
