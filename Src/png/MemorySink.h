// Where libpng writes while encoding: a block that starts at the size of the frame being encoded
// and grows by twice each write that does not fit.
#pragma once

#include <png.h>

#include <cstddef>
#include <memory>

#include "zelcore.h"

namespace VF::png {

struct MemorySink {
    explicit MemorySink(std::shared_ptr<zel::RecycledMemory>& block) : output(block) {}

    std::size_t written = 0;
    std::shared_ptr<zel::RecycledMemory>& output;
};

// libpng's write callback; its pointer is the MemorySink. A block that cannot grow throws
// std::bad_alloc.
void WriteToSink(png_structp png, png_bytep data, std::size_t count);

}  // namespace VF::png
