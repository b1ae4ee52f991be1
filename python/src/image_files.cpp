// SPDX-License-Identifier: BSD-3-Clause
// The codec side of csc.read_image and csc.write_image: files decoded into arrays with the colour
// space their tags say, arrays encoded with theirs. The package's image_files.py reads and writes
// the files themselves.
#include <memory>
#include <string>

#include "VF/PNG.h"
#include "bindings.h"
#include "color_space_value.h"
#include "failure.h"
#include "pixel_frames.h"

namespace py = pybind11;

namespace csc_python {

namespace {

constexpr int kRGB = 3, kRGBA = 4;

Failure FileFailure(const std::string& message, int code = CSC::kResultBadArgument) {
    return Failure(FailureKind::kImageFileError, message, code);
}

struct ColorSourceName {
    VF::PNGColorSource source;
    const char* name;
};

constexpr ColorSourceName kColorSourceNames[] = {
    {VF::PNGColorSource::kDefault, "no colour tag"},
    {VF::PNGColorSource::kCICP, "cICP chunk"},
    {VF::PNGColorSource::kICCP, "iCCP chunk"},
    {VF::PNGColorSource::kSRGB, "sRGB chunk"},
    {VF::PNGColorSource::kGAMAcHRM, "gAMA and cHRM chunks"},
};

const char* NameOf(VF::PNGColorSource source) {
    for (const ColorSourceName& entry : kColorSourceNames)
        if (entry.source == source) return entry.name;
    return "no colour tag";
}

struct CompressionName {
    const char* name;
    VF::PNGCompression compression;
};

constexpr CompressionName kCompressionNames[] = {
    {"fast", VF::PNGCompression::kFast},
    {"default", VF::PNGCompression::kDefault},
    {"best", VF::PNGCompression::kBest},
};

VF::PNGCompression CompressionArgument(const std::string& name) {
    std::string names;
    for (const CompressionName& entry : kCompressionNames) {
        if (name == entry.name) return entry.compression;
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    }
    throw Failure(FailureKind::kArgumentError, "compression is one of " + names + ", not '" + name + "'");
}

// (array, colour space, what gave it) of the PNG file at path; the array is uint8 for files of 8
// bits or fewer and uint16 for 16-bit ones, R G B A when the file has transparency.
py::tuple ReadPNG(const std::string& path, const py::object& fromSpace) {
    const zel::ColorSpace given = fromSpace.is_none() ? zel::ColorSpace() : ColorSpaceArgument(fromSpace, "from_space");
    VF::PNGDecodeOptions options;
    options.samples = VF::PNGDecodedSamples::kFileDepth;
    options.colorSpaceChunks = true;
    VF::PNGDecodeReport report;
    Frame frame;
    {
        py::gil_scoped_release unlocked;
        try {
            frame = VF::DecompressPNG(zel::string::UTF8to16(path), options, &report);
        } catch (const VF::PNGException&) {
            throw FileFailure(path +
                              " is a damaged PNG file: its header or the chunks before the image cannot be read");
        }
    }
    if (frame.empty())
        throw FileFailure(path + " is a damaged PNG file, or holds more than " +
                          std::to_string(VF::GetMaxDecodedPNGPixels()) + " pixels");
    if (report.unusableProfile && given.empty())
        throw FileFailure(path + " embeds an ICC profile that cannot be used; from_space says what to read it as");
    const SampleType type = report.bitDepth == 16 ? SampleType::kUInt16 : SampleType::kUInt8;
    py::array array = ArrayOfFrame(frame, type, report.hasAlpha ? kRGBA : kRGB);
    const zel::ColorSpace colorSpace = given.empty() ? frame->GetColorSpace() : given;
    return py::make_tuple(array, ColorSpaceObject(colorSpace), given.empty() ? NameOf(report.colorSource) : "given");
}

// The PNG file of an array in a colour space, with its tags or without, at 8 or 16 bits a sample,
// deflated in bands on up to threads threads (0: one a processor) as the csc tool's files are: the
// bands do not depend on the threads, so neither do the bytes.
py::bytes EncodePNG(const py::object& arrayArgument, const py::object& space, int depth, bool tags,
                    const std::string& compression, int threads) {
    const py::array array = PixelArrayArgument(arrayArgument, "array", true);
    const PixelArray view = ViewOf(array, "array", false);
    const zel::ColorSpace colorSpace = ColorSpaceArgument(space, "space");
    if (depth != 8 && depth != 16)
        throw Failure(FailureKind::kArgumentError, "PNG depth is 8 or 16, not " + std::to_string(depth));
    VF::PNGEncodeOptions options;
    options.bitDepth = depth == 16 ? VF::PNGBitDepth::k16 : VF::PNGBitDepth::k8;
    options.colorSpaceChunks = tags;
    options.alpha = view.channels == kRGBA;
    options.compression = CompressionArgument(compression);
    options.parallelDeflate = true;
    if (threads < 0) throw Failure(FailureKind::kArgumentError, "threads is 0 (one a processor) or more");
    options.deflateThreads = threads;
    std::shared_ptr<zel::RecycledMemory> png;
    {
        py::gil_scoped_release unlocked;
        png = VF::CompressPNG(FrameOfArray(view, colorSpace), options);
    }
    if (!png || !png->data() || png->size() == 0)
        throw FileFailure("cannot encode the pixels in " + DescribeColorSpace(colorSpace) + " as PNG",
                          CSC::kResultFailure);
    return py::bytes(reinterpret_cast<const char*>(png->data()), png->size());
}

}  // namespace

void RegisterImageFiles(py::module_& module) {
    module.def("_read_png", ReadPNG, py::arg("path"), py::arg("from_space"));
    module.def("_encode_png", EncodePNG, py::arg("array"), py::arg("space"), py::arg("depth"), py::arg("tags"),
               py::arg("compression"), py::arg("threads"));
}

}  // namespace csc_python
