// libpng's handlers for both directions: errors leave libpng as a VF::PNGException (so the
// structures are released by their owners on the way out), warnings and flushes do nothing.
#pragma once

#include <png.h>

namespace VF::png {

[[noreturn]] void ThrowPNGException(png_structp png, png_const_charp message);
void IgnorePNGWarning(png_structp png, png_const_charp message);
void IgnorePNGFlush(png_structp png);

}  // namespace VF::png
