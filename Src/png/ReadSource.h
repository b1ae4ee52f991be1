// Where libpng reads from while decoding: the input block, from just after the signature.
#pragma once

#include <png.h>

#include <cstddef>
#include <memory>

#include "zelcore.h"

namespace VF::png {

struct ReadSource {
    std::shared_ptr<const zel::RecycledMemory> input;
    std::size_t position = 0;
};

// When the input is a PNG (more than the 8-byte signature, and that signature first), points
// libpng's reads at it past the signature and returns true; else false, leaving libpng as it was.
bool StartReading(png_structp png, ReadSource& source);

// libpng's read callback; its pointer is the ReadSource. Input that ends before count bytes throws
// VF::PNGException and moves nothing.
void ReadFromSource(png_structp png, png_bytep destination, std::size_t count);

}  // namespace VF::png
