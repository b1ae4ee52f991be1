// SPDX-License-Identifier: BSD-3-Clause
// Between libcsc and the OpenImageIO wrapper module (libcsc_oiiowrapper), the only code that
// links OpenImageIO. The library loads it the first time a format other than PNG is read or
// written: OpenImageIO brings some 270 shared libraries with it, which no PNG-only caller should
// pay for. Files cross as bytes in memory, pictures as bands of interleaved samples and colour
// metadata as plain values; no OpenImageIO type and no exception crosses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CSC::imagefiles::oiio {

// Samples as a file holds them, and as rows are asked for or handed over.
enum class SampleType : std::uint8_t { kUInt8, kUInt16, kHalf, kFloat };

enum class Status : std::uint8_t {
    kOk,
    kFailed,       // the reader or writer refused; the error text says why
    kNoPlugin,     // OpenImageIO has no reader or writer for the format
    kOutOfMemory,  // an allocation failed
};

// The picture a reader found.
struct FileHeader {
    int width = 0;
    int height = 0;
    int layers = 0;  // of a volume; a picture has one
    int channels = 0;
    bool hasAlphaChannel = false;  // the file names one of its channels alpha
    SampleType samples = SampleType::kFloat;
    int bitsPerSample = 0;  // of integer samples: 10 for 10-bit codes held as 16-bit samples
};

// The colour metadata the library maps to and from colour spaces, as OpenImageIO carries it.
struct ColorAttributes {
    // OpenEXR: x, y of red, green, blue and white.
    std::optional<std::array<float, 8>> chromaticities;
    // OpenEXR: the identifier of the model colour space a file was written in ("cscColorSpace").
    std::string colorSpaceName;
    // DPX: OpenImageIO's names of the header's transfer and colorimetric codes.
    std::string dpxTransfer;
    std::string dpxColorimetric;
    // TIFF and JPEG, written only (the library takes profiles out of files itself before they are
    // read).
    std::vector<std::uint8_t> iccProfile;
};

// The file a writer makes.
struct WriteSpec {
    int width = 0;
    int height = 0;
    int channels = 0;  // 3, or 4 with alpha last
    SampleType samples = SampleType::kFloat;
    int bitsPerSample = 0;         // 10 for 10-bit codes in 16-bit samples, else 0
    float pixelAspectRatio = 0.f;  // 0: not said
    ColorAttributes color;
};

// Rows are counted from the picture's top row, samples interleaved, channels as the file orders
// them.
class IReader {
public:
    virtual ~IReader() = default;
    // Rows [first, first + count), channels 0 to channels - 1, into target as type.
    virtual Status ReadRows(int first, int count, int channels, SampleType type, void* target) = 0;
    // Why the last call failed.
    virtual std::string Error() const = 0;
};

class IWriter {
public:
    virtual ~IWriter() = default;
    // Rows [first, first + count) of float samples of the written image's channels, in order.
    virtual Status WriteRows(int first, int count, const float* rows) = 0;
    // Completes the file in the bytes the writer was opened with.
    virtual Status Finish() = 0;
    virtual std::string Error() const = 0;
};

class IModule {
public:
    // A reader of the file held by bytes (which outlive it) for OpenImageIO's plugin of that name;
    // fileName is the name the plugin is told. On kOk reader, header and color are set, else error.
    virtual Status OpenReader(const char* plugin, const char* fileName, const std::uint8_t* bytes, std::size_t size,
                              std::unique_ptr<IReader>& reader, FileHeader& header, ColorAttributes& color,
                              std::string& error) = 0;
    // A writer of the file writeSpec describes into bytes (which outlive it).
    virtual Status OpenWriter(const char* plugin, const char* fileName, const WriteSpec& writeSpec,
                              std::vector<std::uint8_t>& bytes, std::unique_ptr<IWriter>& writer,
                              std::string& error) = 0;

protected:
    ~IModule() = default;
};

// The name of the module's one exported symbol, declared below. The interface's version is part of
// it, so a module built for another version is not taken for this one.
constexpr const char* kModuleEntryPointName = "csc_openimageio_module_v1";
using ModuleEntryPoint = IModule* (*)();

}  // namespace CSC::imagefiles::oiio

// The module, for as long as the process runs.
extern "C" CSC::imagefiles::oiio::IModule* csc_openimageio_module_v1();
