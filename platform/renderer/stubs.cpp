// Temporary: entry points not written yet.
#include "renderer.h"

int IR_ScaleConvert(const void*, int, int, int, int, int, void*, int, int, int, int, int, int) {
    return kIRErrorUnsupportedFormat;
}
namespace IR {
void ColorSpace::ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void ColorSpace::ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void Rec709ColorSpace::ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void Rec709ColorSpace::ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void Rec2020ColorSpace::ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void Rec2020ColorSpace::ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void Rec2020ColorSpace::ConvertPixelsFromYUVtoRGB(const float*, float*, int) const {}
void Rec2020ColorSpace::ConvertPixelsFromRGBtoYUV(const float*, float*, int) const {}
void PQColorSpace::ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void PQColorSpace::ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void HLGColorSpace::ConvertPixelsFromRec709(const float*, float*, int, bool, const CSMatrix&) const {}
void HLGColorSpace::ConvertPixelsToRec709(const float*, float*, int, bool, const CSMatrix&) const {}
}  // namespace IR
