// Temporary: entry points not written yet.
#include "renderer.h"

int IR_ScaleConvert(const void*, int, int, int, int, int, void*, int, int, int, int, int, int) {
    return kIRErrorUnsupportedFormat;
}
