// The row pointers libpng reads or writes through, in picture order (top row first). Pointing
// them at the frame's memory lines bottom-up puts every row where a bottom-up frame keeps it, so
// no pass turns the frame over before encoding or after decoding.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace VF::png {

// renderFormat is the frame's renderer format; IR_IsOriginBottomLeft decides the order.
std::vector<png_bytep> PictureRows(void* baseAddress, std::int32_t rowBytes, int height, int renderFormat);

}  // namespace VF::png
