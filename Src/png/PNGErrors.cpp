/*
 * Turns libpng errors into C++ exceptions, since libpng's error handler must not return, and drops
 * its warnings and flush requests.
 */
#include "png/PNGErrors.h"

#include "VF/PNG.h"

namespace VF {

PNGException::PNGException() : zel::zel_exception("libpng had an error.", kPNGExceptionCode) {}

namespace png {

void ThrowPNGException(png_structp, png_const_charp) { throw PNGException(); }

void IgnorePNGWarning(png_structp, png_const_charp) {}

void IgnorePNGFlush(png_structp) {}

}  // namespace png
}  // namespace VF
