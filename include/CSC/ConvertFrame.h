// SPDX-License-Identifier: BSD-3-Clause
// Colour conversion of frames and raw buffers.
//
// Both entry points return 0 on success, 0x80000000 when the conversion cannot be prepared
// (host without colour conversion, empty colour space, invalid settings, a pixel format the
// converters cannot address, no converter for the pair of colour-space kinds) and also when the
// two colour spaces are equivalent: callers that want equivalence to count as success test
// CSC::AreColorSpacesEquivalent(source, destination, sourceFormat, destinationFormat, 15) first.
// Any other value is the converter's own result, passed through unchanged.
//
// Safe to call from any thread at once. The first call for a combination of colour spaces,
// pixel formats and settings builds a converter, which is kept for the calls that follow, up to
// a capacity of converters (see SetConverterCacheCapacity). A combination is told by its contents
// (profile bytes, names, formats, settings), never by a hash alone.
#pragma once

#include <cstddef>

// Frames to convert come from the frame library (VF::CreateVideoFrame).
#include "framelibrary.h"
#include "mediaframework.h"

namespace CSC {

// Converts the frame's pixels. The converter may make frame refer to another frame that holds
// the result: read the result through frame after the call, not through a copy taken before it.
int ConvertFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::ColorSpace& sourceColorSpace,
                 zel::PixelFormat sourceFormat, const zel::ColorSpace& destinationColorSpace,
                 zel::PixelFormat destinationFormat, const zel::ColorManagementSettings& settings);

// Converts width x height pixels from source into destination. Row bytes are the distances from
// one memory line to the next, walked as given: padding between rows is left alone, negative row
// bytes walk a buffer whose rows run to lower addresses from its first row, and 0 means packed
// rows. Row bytes that cannot hold a row of width pixels give 0xA00F000E before any memory is
// touched. By converter kind: model to model and OpenColorIO take each side's row bytes (model to
// model kPixelFormat_BGRA_4444_32f only, where a single row needs no row bytes); ICC to ICC takes
// kPixelFormat_BGRA_4444_32f with equal row bytes on both sides (else 0xA00F000E); ICC to model
// and model to ICC convert no buffers (0xA00F000C). Float rows off 4-byte boundaries (row bytes
// or a pointer not a multiple of 4): model to model converts them as aligned ones; ICC to ICC
// refuses such a destination with the colour engine's -1 and OpenColorIO rows its provider would
// read or write as floats with 0xA00F0001, both before writing anything.
int ConvertFrame(void* source, void* destination, int width, int height, const zel::ColorSpace& sourceColorSpace,
                 zel::PixelFormat sourceFormat, int sourceRowBytes, const zel::ColorSpace& destinationColorSpace,
                 zel::PixelFormat destinationFormat, int destinationRowBytes,
                 const zel::ColorManagementSettings& settings);

// The converter cache. When a new converter would take it beyond its capacity, the converter
// least recently used goes (a converter still running on another thread finishes first). The
// default, 1024, holds every conversion a host keeps using; a converter between matrix-shaper ICC
// profiles takes about 90 to 120 KB, a model-to-model one about 2 KB, so images with profiles of
// their own from untrusted files hold about 120 MB at most instead of growing memory for good.
// Process-wide; at least 1. Returns the previous capacity.
constexpr std::size_t kDefaultConverterCacheCapacity = 1024;
std::size_t GetConverterCacheCapacity();
std::size_t SetConverterCacheCapacity(std::size_t converters);

}  // namespace CSC
