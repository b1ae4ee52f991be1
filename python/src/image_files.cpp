// SPDX-License-Identifier: BSD-3-Clause
// The codec side of csc.read_image and csc.write_image, through the library's image files: the
// format follows a file's content on reading and its name on writing, colour tags both ways. The
// package's image_files.py writes the files themselves.
#include <memory>
#include <string>

#include <pybind11/stl.h>

#include "CSC/ImageFiles.h"
#include "bindings.h"
#include "call_arguments.h"
#include "color_space_value.h"
#include "failure.h"
#include "pixel_frames.h"

namespace py = pybind11;

namespace csc_python {

namespace {

constexpr int kRGB = 3, kRGBA = 4;

Failure FileFailure(const std::string& message, int code) {
    return Failure(FailureKind::kImageFileError, message, code);
}

// Sample depths by the names the library gives them ("8", "10", "16", "16f", "32f").
struct DepthEntry {
    CSC::ImageSampleDepth depth;
    SampleType arrayType;  // what an array holds such samples in exactly
};

constexpr DepthEntry kDepths[] = {
    {CSC::ImageSampleDepth::k8, SampleType::kUInt8},         {CSC::ImageSampleDepth::k10, SampleType::kFloat32},
    {CSC::ImageSampleDepth::k16, SampleType::kUInt16},       {CSC::ImageSampleDepth::k16Float, SampleType::kFloat32},
    {CSC::ImageSampleDepth::k32Float, SampleType::kFloat32},
};

const DepthEntry& EntryOf(CSC::ImageSampleDepth depth) {
    for (const DepthEntry& entry : kDepths)
        if (entry.depth == depth) return entry;
    return kDepths[0];
}

CSC::ImageSampleDepth DepthArgument(const py::handle& value) {
    const std::string name = py::str(value).cast<std::string>();
    std::string names;
    for (const DepthEntry& entry : kDepths) {
        if (name == CSC::ImageSampleDepthName(entry.depth)) return entry.depth;
        names += (names.empty() ? "" : ", ") + std::string(CSC::ImageSampleDepthName(entry.depth));
    }
    ThrowNotOneOf("depth", names, name);
}

// The depth of the array's samples as a file holds them: float16 as half, float32 as float.
CSC::ImageSampleDepth DepthOfArray(SampleType type) {
    switch (type) {
        case SampleType::kUInt8:
            return CSC::ImageSampleDepth::k8;
        case SampleType::kUInt16:
            return CSC::ImageSampleDepth::k16;
        case SampleType::kFloat16:
            return CSC::ImageSampleDepth::k16Float;
        default:
            return CSC::ImageSampleDepth::k32Float;
    }
}

// A name without an extension the library knows is a PNG file, as the csc tool writes it.
CSC::ImageFileFormat OutputFormat(const std::string& path) {
    const CSC::ImageFileFormat format = CSC::ImageFileFormatForPath(path);
    return format == CSC::ImageFileFormat::kUnknown ? CSC::ImageFileFormat::kPNG : format;
}

// The depth a file is written in, as the csc tool writes its outputs: the one asked for (16 is half
// float for OpenEXR), else that of the samples as the format holds it, deepened to 16 bits for an
// 8-bit PQ or HLG picture (8-bit PQ has only 149 codes below 203 cd/m2).
CSC::ImageSampleDepth OutputDepth(CSC::ImageFileFormat format, CSC::ImageSampleDepth samples, const py::object& asked,
                                  const zel::ColorSpace& colorSpace) {
    CSC::ImageSampleDepth depth = asked.is_none() ? samples : DepthArgument(asked);
    if (asked.is_none() && CSC::IsHighDynamicRange(colorSpace) && depth == CSC::ImageSampleDepth::k8)
        depth = CSC::ImageSampleDepth::k16;
    if (format == CSC::ImageFileFormat::kOpenEXR && depth == CSC::ImageSampleDepth::k16)
        depth = CSC::ImageSampleDepth::k16Float;
    return asked.is_none() ? CSC::DefaultDepthForFormat(format, depth) : depth;
}

py::object MasteringDisplay(const std::optional<VF::PNGMasteringDisplay>& display) {
    if (!display) return py::none();
    py::dict answer;
    answer["primaries"] = display->primaries;
    answer["white"] = display->white;
    answer["max_luminance"] = display->maxLuminance;
    answer["min_luminance"] = display->minLuminance;
    return std::move(answer);
}

py::object ContentLightLevel(const std::optional<VF::PNGContentLightLevel>& level) {
    if (!level) return py::none();
    py::dict answer;
    answer["max_cll"] = level->maxCLL;
    answer["max_fall"] = level->maxFALL;
    return std::move(answer);
}

py::dict InfoOf(const CSC::ImageFileInfo& info) {
    py::dict answer;
    answer["format"] = CSC::ImageFileFormatName(info.format);
    answer["depth"] = CSC::ImageSampleDepthName(info.depth);
    answer["alpha"] = info.hasAlpha;
    answer["color_source"] = CSC::ImageColorSourceName(info.colorSource);
    answer["mastering_display"] = MasteringDisplay(info.masteringDisplay);
    answer["content_light_level"] = ContentLightLevel(info.contentLightLevel);
    answer["warnings"] = info.warnings;
    return answer;
}

// (array, colour space, info) of the image file at path.
py::tuple ReadImage(const std::string& path, const py::object& fromSpace, std::uint64_t maxPixels) {
    CSC::ImageReadOptions options;
    if (!fromSpace.is_none()) options.colorSpace = ColorSpaceArgument(fromSpace, "from_space");
    options.maxPixels = maxPixels;
    Frame frame;
    CSC::ImageFileInfo info;
    std::string error;
    int result = 0;
    {
        py::gil_scoped_release unlocked;
        result = CSC::ReadImageFile(path, options, frame, info, error);
    }
    if (result == CSC::kImageFileTooLarge && info.tooLarge && maxPixels > 0 &&
        std::uint64_t(info.width) * std::uint64_t(info.height) > maxPixels)
        error = path + " is " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                " pixels, more than max_pixels " + std::to_string(maxPixels) + " allows; it was not decoded";
    if (result != 0) throw FileFailure(error, result);
    if (info.unusableProfile && options.colorSpace.empty())
        throw FileFailure(
            path + " embeds an ICC profile that cannot be used (" +
                (info.warnings.empty() ? std::string("the colour engine refuses it") : info.warnings.front()) +
                "); from_space says what colour space to read it in",
            CSC::kResultBadArgument);
    py::array array = ArrayOfFrame(frame, EntryOf(info.depth).arrayType, info.hasAlpha ? kRGBA : kRGB);
    return py::make_tuple(array, ColorSpaceObject(frame->GetColorSpace()), InfoOf(info));
}

constexpr NamedValue<VF::PNGCompression> kCompressions[] = {
    {"fast", VF::PNGCompression::kFast},
    {"default", VF::PNGCompression::kDefault},
    {"best", VF::PNGCompression::kBest},
};

// The file of an array in a colour space, its format from the name. PNG is deflated in bands on up
// to threads threads (0: one a processor) as the csc tool's files are: the bands do not depend on
// the threads, so neither do the bytes.
py::bytes EncodeImage(const std::string& name, const py::object& arrayArgument, const py::object& space,
                      const py::object& depth, bool tags, const std::string& compression, int threads) {
    const py::array array = PixelArrayArgument(arrayArgument, "array", true);
    const PixelArray view = ViewOf(array, "array", false);
    const zel::ColorSpace colorSpace = ColorSpaceArgument(space, "space");
    CSC::ImageWriteOptions options;
    options.format = OutputFormat(name);
    options.depth = OutputDepth(options.format, DepthOfArray(view.type), depth, colorSpace);
    options.colorTags = tags;
    options.alpha = view.channels == kRGBA;
    options.png.compression = ValueOfName(kCompressions, compression, "compression");
    options.png.parallelDeflate = true;
    if (threads < 0) throw Failure(FailureKind::kArgumentError, "threads is 0 (one a processor) or more");
    options.png.deflateThreads = threads;
    std::shared_ptr<zel::RecycledMemory> bytes;
    std::string error;
    int result = 0;
    {
        py::gil_scoped_release unlocked;
        const Frame frame = FrameOfArray(view, colorSpace);
        if (tags && CSC::IsHighDynamicRange(colorSpace)) {
            options.masteringDisplay = CSC::MasteringDisplayFor(colorSpace);
            options.contentLightLevel = CSC::ContentLightLevel(frame);
        }
        result = CSC::EncodeImageFile(name, frame, options, bytes, error);
    }
    if (result != 0) throw FileFailure(error, result);
    return py::bytes(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// The depth csc convert writes target in, for an input of input_depth converted into space.
std::string ConvertedDepth(const std::string& target, const py::object& inputDepth, const py::object& space,
                           const py::object& asked) {
    return CSC::ImageSampleDepthName(
        OutputDepth(OutputFormat(target), DepthArgument(inputDepth), asked, ColorSpaceArgument(space, "space")));
}

}  // namespace

void RegisterImageFiles(py::module_& module) {
    module.def("_read_image", ReadImage, py::arg("path"), py::arg("from_space"), py::arg("max_pixels"));
    module.def("_encode_image", EncodeImage, py::arg("name"), py::arg("array"), py::arg("space"), py::arg("depth"),
               py::arg("tags"), py::arg("compression"), py::arg("threads"));
    module.def("_converted_depth", ConvertedDepth, py::arg("target"), py::arg("input_depth"), py::arg("space"),
               py::arg("asked"));
}

}  // namespace csc_python
