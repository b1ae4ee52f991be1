// Where libpng reads from while decoding: the input block, from just after the signature.
#pragma once

#include <png.h>

#include <cstddef>
#include <memory>

#include "zelcore.h"

namespace VF::png {

struct ReadSource {
    std::size_t position = 8;
    std::shared_ptr<const zel::RecycledMemory> input;
};

// libpng's read callback; its pointer is the ReadSource. Input that ends before count bytes throws
// VF::PNGException and moves nothing.
void ReadFromSource(png_structp png, png_bytep destination, std::size_t count);

}  // namespace VF::png
