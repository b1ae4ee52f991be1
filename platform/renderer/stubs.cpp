// Temporary: entry points not written yet.
#include "renderer.h"

int IR_Convert(const void*, int, int, void*, int, int, int, int, int) { return kIRErrorUnsupportedFormat; }
int IR_ScaleConvert(const void*, int, int, int, int, int, void*, int, int, int, int, int, int) {
    return kIRErrorUnsupportedFormat;
}
int IR_ClipBufferToRect(void*, int, int, int, int, void**) { return kIRErrorUnsupportedFormat; }
int IR_CrossDissolve(const void*, int, int, const void*, int, int, void*, int, int, int, int, float, int) {
    return kIRErrorUnsupportedFormat;
}
void IR_CopyMemory(void*, const void*, std::size_t) {}
void* IR_AllocateTransientMemoryBlock(std::size_t, void**, std::uintptr_t*) { return nullptr; }
void IR_FreeTransientMemoryBlock(void*, std::uintptr_t) {}
int IR_AllocateTransientPixelBuffer(int, int, int, void**, void**, int*, void**) { return kIRErrorUnsupportedFormat; }
void IR_FreeTransientPixelBuffer(int, void*, void*) {}
int IR_InvertAlpha(const void*, int, void*, int, int, int, int) { return kIRErrorUnsupportedFormat; }
int IR_CopyAndSetAlpha(const void*, int, void*, int, int, int, int, float) { return kIRErrorUnsupportedFormat; }
int IR_FlipInPlace(void*, int, int, int, int) { return kIRErrorUnsupportedFormat; }
int IR_MergeDV(const void*, const void*, void*, std::size_t, int) { return kIRErrorUnsupportedFormat; }
int IR_MergeDVCPRO(const void*, const void*, void*, int, int) { return kIRErrorUnsupportedFormat; }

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
