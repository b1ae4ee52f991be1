// SPDX-License-Identifier: BSD-3-Clause
// The result codes of the exported calls, and one sentence for each, for messages and exceptions.
//
// 0 is success; every failure is negative. The conversion entry points pass a converter's code
// through unchanged, so besides the library's own codes a caller may meet the small negative codes
// of the platform libraries below it (the frame library, the colour engine, the OpenColorIO
// provider). Those libraries share the values -1 to -3 with different meanings, so their sentences
// name each meaning the value can have. CSC::ReadICCProfileFile's file codes (-ENOENT, -EISDIR ...)
// come with a message of their own that names the file: they are not in this table.
#pragma once

#include <vector>

namespace CSC {

constexpr int kResultSuccess = 0;
// General failure: everything the conversion front end refuses (equivalent or empty colour spaces
// among them), and a converter that is not ready.
constexpr int kResultFailure = static_cast<int>(0x80000000u);
// An argument does not fit: null pointer, unsupported pixel format, unequal row bytes, a frame
// without memory access, frames or lists that do not match.
constexpr int kResultBadArgument = static_cast<int>(0xA00F000Eu);
// Operation not available: raw buffers for the engine-and-model converters, an OpenColorIO
// converter that is not ready.
constexpr int kResultNotAvailable = static_cast<int>(0xA00F000Cu);
// The OpenColorIO provider is missing or failed; a renderer copy failed or a frame cannot be made.
constexpr int kResultProviderFailed = static_cast<int>(0xA00F0001u);
// The renderer reported its code -16 (an operation it does not have).
constexpr int kResultRendererUnsupported = static_cast<int>(0xA00F0006u);
// CSC::ConvertAnyToAny: the OpenColorIO configuration has neither a cie_xyz_d65_interchange nor an
// aces_interchange role, so its colour spaces cannot meet another kind.
constexpr int kResultNoOCIOInterchange = static_cast<int>(0xA00F0010u);
// CSC::ConvertAnyToAny: the OpenColorIO configuration has no such display, or no such view of it.
constexpr int kResultNoOCIODisplayView = static_cast<int>(0xA00F0011u);
// The image-file calls (CSC/ImageFiles.h): the OpenImageIO wrapper module, which reads and writes
// the formats other than PNG, is missing from the library's private folder or cannot be loaded.
constexpr int kResultImageFormatModuleMissing = static_cast<int>(0xA00F0012u);

struct ResultCodeEntry {
    int code;
    const char* name;      // a stable identifier for bindings: "failure", "bad_argument", ...
    const char* sentence;  // lower case, no final full stop, so it reads inside a longer message
};

// Every code of the table, each value once, success first.
const std::vector<ResultCodeEntry>& ResultCodeTable();

// The sentence of a code: "the two colour spaces are equivalent, ...". A code the table does not
// hold gives "an unexpected result code"; callers print the code beside it. Never null.
const char* ResultCodeSentence(int code);

}  // namespace CSC
