// SPDX-License-Identifier: BSD-3-Clause
#include "ResultCodes.h"

#include "framelibrary.h"
#include "krow.h"
#include "ocioprovider.h"
#include "renderer.h"

namespace CSC {

namespace {

// The platform libraries' small codes overlap: one entry per value names every meaning it has.
static_assert(VF::kFrameErrorBadSize == KROW::kKROErrorBadArgument &&
                  VF::kFrameErrorBadSize == ocioprovider::kOCIOErrorBadArgument &&
                  VF::kFrameErrorBadSize == kIRErrorBadArgument,
              "-1 is every platform library's bad argument");
// The build stops here if either equality breaks, because the one table entry for
// kFrameErrorOutOfMemory also answers for the two converters' codes. Its sentence therefore names
// both causes: a caller who holds -2 cannot tell exhausted memory from an unaccepted pixel format.
static_assert(VF::kFrameErrorOutOfMemory == KROW::kKROErrorUnsupportedPacking &&
                  VF::kFrameErrorOutOfMemory == ocioprovider::kOCIOErrorUnsupportedFormat,
              "-2 is the frame library's memory and the converters' pixel format");
// The entry for kFrameErrorUnsupportedFormat speaks for three libraries in the same way. If one of
// these constants changes, it needs an entry of its own and a reworded sentence here, not just an
// edited assertion.
static_assert(VF::kFrameErrorUnsupportedFormat == KROW::kKROErrorTransformFailed &&
                  VF::kFrameErrorUnsupportedFormat == ocioprovider::kOCIOErrorNoTransform,
              "-3 is a transform or a frame format that cannot be had");

}  // namespace

// The table is built on the first call, which C++ guarantees to happen once even when threads race
// for it. Later calls return the same vector, so references into it last until static objects are
// destroyed at exit.
const std::vector<ResultCodeEntry>& ResultCodeTable() {
    // Values must stay unique, since ResultCodeSentence stops at the first match and would never
    // reach a later entry with the same code. A new platform code whose value is already listed
    // belongs in that entry's sentence, with an assertion above to tie the values together.
    static const std::vector<ResultCodeEntry> kTable = {
        {kResultSuccess, "success", "the call succeeded"},
        {kResultFailure, "failure",
         "nothing was converted: the two colour spaces are equivalent, a colour space is empty, the settings "
         "are not valid, a pixel format is not accepted, or no converter joins these kinds of colour space"},
        {kResultBadArgument, "bad_argument",
         "an argument does not fit: a null pointer, a pixel format the converter does not take, row bytes that "
         "do not fit, a frame without memory access, or frames or lists that do not match"},
        {kResultNotAvailable, "not_available",
         "the operation is not available: raw buffers between an ICC profile and a model colour space, an "
         "OpenColorIO converter that could not be built, or a frame without memory access"},
        {kResultProviderFailed, "provider_failed",
         "the OpenColorIO provider is missing or failed, the renderer could not copy or convert the pixels, or "
         "a frame could not be made"},
        {kResultRendererUnsupported, "renderer_unsupported", "the renderer does not handle this pixel format"},
        {kResultNoOCIOInterchange, "no_ocio_interchange",
         "the OpenColorIO configuration has neither a cie_xyz_d65_interchange nor an aces_interchange role, so "
         "its colour spaces cannot be converted to or from another kind"},
        {kResultNoOCIODisplayView, "no_ocio_display_view",
         "the OpenColorIO configuration has no such display, or no such view of that display"},
        {kResultImageFormatModuleMissing, "image_format_module_missing",
         "the module that reads and writes OpenEXR, TIFF, DPX and JPEG files is missing or cannot be loaded (PNG "
         "files need no module)"},
        {VF::kFrameErrorBadSize, "platform_bad_argument",
         "a size, row bytes or pointer that does not fit was refused below the library"},
        {VF::kFrameErrorOutOfMemory, "out_of_memory_or_unsupported_format",
         "memory ran out for a frame, or the colour engine or OpenColorIO does not convert this pixel format"},
        {VF::kFrameErrorUnsupportedFormat, "no_transform",
         "no transform could be built: an OpenColorIO configuration or colour space that cannot be found, "
         "profiles the colour engine cannot join, or a pixel format the frame library does not make"},
        {VF::kFrameErrorMismatch, "frame_mismatch",
         "the destination frame is empty, read-only, not addressable, or differs in format or size"},
    };
    return kTable;
}

// Searches the table from the front for an exact match. The result is never null, and the caller
// must not free it.
const char* ResultCodeSentence(int code) {
    for (const ResultCodeEntry& entry : ResultCodeTable())
        if (entry.code == code) return entry.sentence;
    // A code without an entry, for instance a new one from a platform library, still gets a
    // printable sentence.
    return "an unexpected result code";
}

}  // namespace CSC
