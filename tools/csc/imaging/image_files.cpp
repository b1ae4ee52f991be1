#include "imaging/image_files.h"

#include "files/output_file.h"
#include "files/standard_streams.h"

bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, CSC::ImageFileInfo& info,
               std::string& error) {
    CSC::ImageReadOptions options;
    options.colorSpace = colorSpace;
    const std::string name = InputName(path);
    const bool standardInput = path == kStandardStreamPath;
    int result = 0;
    if (standardInput) {
        std::shared_ptr<const zel::RecycledMemory> bytes;
        if (!ReadStandardInput(bytes, error)) return false;
        result = CSC::DecodeImageFile(bytes, name, options, frame, info, error);
    } else {
        result = CSC::ReadImageFile(path, options, frame, info, error);
    }
    // The tool read PNG alone at first; what a file is not is said in those words first.
    if (result == CSC::kImageFileUnknownFormat)
        error = name +
                (standardInput ? " is not a PNG file" : " is not a PNG file, nor an OpenEXR, TIFF, DPX or JPEG file");
    if (result != 0) return false;
    if (info.unusableProfile && colorSpace.empty()) {
        error = name + " embeds an ICC profile that cannot be used (" +
                (info.warnings.empty() ? std::string("the colour engine refuses it") : info.warnings.front()) +
                "); --from SPACE says what colour space to read it in";
        return false;
    }
    return true;
}

bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, std::string& error) {
    CSC::ImageFileInfo info;
    return ReadImage(path, colorSpace, frame, info, error);
}

CSC::ImageFileFormat OutputFormat(const std::string& path) {
    const CSC::ImageFileFormat format = CSC::ImageFileFormatForPath(path);
    return format == CSC::ImageFileFormat::kUnknown ? CSC::ImageFileFormat::kPNG : format;
}

bool WriteImage(const std::string& path, const Frame& frame, const CSC::ImageWriteOptions& options,
                std::string& error) {
    CSC::ImageWriteOptions chosen = options;
    if (chosen.format == CSC::ImageFileFormat::kUnknown) chosen.format = OutputFormat(path);
    std::shared_ptr<zel::RecycledMemory> bytes;
    if (CSC::EncodeImageFile(path, frame, chosen, bytes, error) != 0) return false;
    return WriteOutputFile(path, bytes->data(), bytes->size(), error);
}

VF::PNGEncodeOptions ToolEncodeOptions(VF::PNGCompression compression) {
    VF::PNGEncodeOptions options;
    options.compression = compression;
    options.parallelDeflate = true;
    return options;
}

bool WriteImage(const std::string& path, const Frame& frame, std::string& error) {
    CSC::ImageWriteOptions options;
    options.format = OutputFormat(path);
    const bool floats = frame->GetPixelType() == zel::kPixelFormat_BGRA_4444_32f;
    options.depth = CSC::DefaultDepthForFormat(options.format,
                                               floats ? CSC::ImageSampleDepth::k16Float : CSC::ImageSampleDepth::k8);
    options.png = ToolEncodeOptions();
    return WriteImage(path, frame, options, error);
}
