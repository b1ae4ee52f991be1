// SPDX-License-Identifier: BSD-3-Clause
// Frames of float samples for the encoders that write depths other than 8 bits.
#pragma once

#include "mediaframework.h"

namespace VF {

// A kPixelFormat_BGRA_4444_32f frame holding the frame's samples with both memory accessors: the
// frame itself when it is one, else a copy in its own colour space (integer codes as
// code / largest code). Empty when the copy fails.
zel::InterfaceRef<zel::IVideoFrame> FloatFrameOf(const zel::InterfaceRef<zel::IVideoFrame>& frame);

}  // namespace VF
