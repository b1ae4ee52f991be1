// SPDX-License-Identifier: BSD-3-Clause
// A renderer transient pixel buffer, freed on every way out.
#pragma once

#include "renderer.h"

namespace CSC {

class TransientBuffer {
public:
    TransientBuffer() = default;
    TransientBuffer(const TransientBuffer&) = delete;
    TransientBuffer& operator=(const TransientBuffer&) = delete;
    ~TransientBuffer() {
        if (handle_ || secondHandle_) IR_FreeTransientPixelBuffer(format_, handle_, secondHandle_);
    }
    // 0, or the renderer's failure.
    int Allocate(int format, int width, int height) {
        format_ = format;
        return IR_AllocateTransientPixelBuffer(format, width, height, &handle_, &pixels_, &rowBytes_, &secondHandle_);
    }
    void* pixels() const { return pixels_; }
    int rowBytes() const { return rowBytes_; }

private:
    int format_ = 0;
    void* handle_ = nullptr;
    void* pixels_ = nullptr;
    int rowBytes_ = 0;
    void* secondHandle_ = nullptr;
};

}  // namespace CSC
