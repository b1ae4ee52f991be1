/*
 * Builds a table of row pointers in picture order, whichever way the frame's lines run in memory.
 */
#include "png/PictureRows.h"

#include <cstddef>

#include "renderer.h"

namespace VF::png {

std::vector<png_bytep> PictureRows(void* baseAddress, std::int32_t rowBytes, int height, int renderFormat) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const bool bottomUp = IR_IsOriginBottomLeft(renderFormat);
    auto* base = static_cast<png_bytep>(baseAddress);
    for (int row = 0; row < height; ++row) {
        const int line = bottomUp ? height - 1 - row : row;
        // The offset is computed in ptrdiff_t, so a large frame does not overflow int.
        rows[std::size_t(row)] = base + std::ptrdiff_t(line) * rowBytes;
    }
    return rows;
}

}  // namespace VF::png
