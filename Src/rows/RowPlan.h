// SPDX-License-Identifier: BSD-3-Clause
// A plan of row steps: what a converter decided in its constructor, as a list of operations that
// its conversion only runs. Each step works in place on a run of working pixels (four floats per
// pixel, 16 bytes apart); the plan hands every step the same run before moving on, so the pixels
// stay in the first-level cache from the first step to the last.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace CSC {

class RowStep {
public:
    virtual ~RowStep() = default;
    virtual void Run(float* pixels, int count) const = 0;
};

class RowPlan {
public:
    // 4 KB of working pixels.
    static constexpr int kDefaultRunPixels = 256;

    // Pixels per run through the steps; 0 hands each step a whole row at once (for steps whose
    // cost per call outweighs the cache).
    explicit RowPlan(int runPixels = kDefaultRunPixels) : runPixels_(runPixels) {}

    template <class Step, class... Args>
    void Add(Args&&... args) {
        steps_.push_back(std::make_shared<const Step>(std::forward<Args>(args)...));
    }
    // The steps of another plan, after these (steps are immutable and shared).
    void Append(const RowPlan& other) { steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end()); }

    bool empty() const { return steps_.empty(); }

    // width pixels of one row, in place.
    void Run(float* row, int width) const {
        const int run = runPixels_ > 0 ? runPixels_ : width;
        for (int start = 0; start < width; start += run) {
            const int count = width - start < run ? width - start : run;
            for (const auto& step : steps_) step->Run(row + 4 * start, count);
        }
    }

private:
    int runPixels_;
    std::vector<std::shared_ptr<const RowStep>> steps_;
};

}  // namespace CSC
