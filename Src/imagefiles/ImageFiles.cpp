// SPDX-License-Identifier: BSD-3-Clause
// Image files: the format found, then PNG through the library's codec and the others through
// the OpenImageIO wrapper module.
#include "CSC/ImageFiles.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "imagefiles/FileBytes.h"
#include "imagefiles/ImageFormats.h"
#include "imagefiles/PNGReports.h"
#include "imagefiles/OpenImageIOFiles.h"
#include "orlfile.h"

namespace CSC {

namespace {

// What one 32-bit count of the file library covers, as for PNG files.
constexpr std::uint64_t kLargestFileRead = 0xFFFFFFFFu;

// Takes the negative errno value that ReadRegularFile returned, hence the minus sign before
// strerror sees it. The 4 GiB in the -EFBIG text belongs to kLargestFileRead, 4294967295 bytes:
// change one and the other must follow.
std::string WhyUnreadable(const std::string& path, int code) {
    if (code == -EISDIR) return path + " is a directory, not an image file";
    if (code == -EINVAL) return path + " is not a regular file (a device, a FIFO or a socket), so it is not read";
    if (code == -EFBIG) return path + " is 4 GiB or larger, more than an image file is read";
    return "cannot read " + path + ": " + std::strerror(-code);
}

// A source without a case here ends as kDefault. kGiven cannot come out of this mapping, as the
// decoder's report does not decide it: DescribePNG sets it when the caller named a colour space.
ImageColorSource SourceOf(VF::PNGColorSource source) {
    switch (source) {
        case VF::PNGColorSource::kCICP:
            return ImageColorSource::kCICP;
        case VF::PNGColorSource::kICCP:
            return ImageColorSource::kICCP;
        case VF::PNGColorSource::kSRGB:
            return ImageColorSource::kSRGB;
        case VF::PNGColorSource::kGAMAcHRM:
            return ImageColorSource::kGAMAcHRM;
        default:
            return ImageColorSource::kDefault;
    }
}

// Fills info from the decoder's report whether or not a frame came out, and assigns frame as the
// last step, so after a failure the caller's frame still holds what it held before. An exception
// of the decoder and an empty frame are two different failures with messages of their own.
int ReadPNG(const std::shared_ptr<const zel::RecycledMemory>& input, const std::string& path,
            const ImageReadOptions& read, zel::InterfaceRef<zel::IVideoFrame>& frame, ImageFileInfo& info,
            std::string& error) {
    VF::PNGDecodeReport report;
    zel::InterfaceRef<zel::IVideoFrame> decoded;
    try {
        decoded = VF::DecompressPNG(input, imagefiles::PNGReadOptions(read), &report);
    } catch (const VF::PNGException&) {
        // The report is not used on this path, so width and height in info stay as they were. When
        // called from DecodeImageFile, info.format is already set.
        return imagefiles::DamagedPNGHeader(path, error);
    }
    // Must come before the test for an empty frame: a refused file still tells the caller its size
    // and whether tooLarge or dataTooShort was the reason.
    imagefiles::DescribePNG(report, read, info);
    if (decoded.empty()) return imagefiles::RefusedPNG(report, path, error);
    frame = decoded;
    return 0;
}

}  // namespace

namespace imagefiles {

// The limit and the colour space come from the caller, the sample depth and the reading of colour
// chunks are fixed here. DescribePNG must be given the same ImageReadOptions, since it works out
// colorSource from read.colorSpace.
VF::PNGDecodeOptions PNGReadOptions(const ImageReadOptions& read) {
    VF::PNGDecodeOptions options;
    options.maxPixels = read.maxPixels;
    options.samples = VF::PNGDecodedSamples::kFileDepth;
    options.colorSpaceChunks = true;
    options.colorSpace = read.colorSpace;
    return options;
}

void DescribePNG(const VF::PNGDecodeReport& report, const ImageReadOptions& read, ImageFileInfo& info) {
    info.format = ImageFileFormat::kPNG;
    // PNG limits each side to 2^31 - 1, so the largest valid width or height still fits an int.
    info.width = int(report.width);
    info.height = int(report.height);
    info.tooLarge = report.tooLarge;
    info.dataTooShort = report.dataTooShort;
    // PNG also allows samples of 1, 2 and 4 bits. Those are reported as k8, the smallest depth
    // used here for PNG, so depth is not the file's exact bit count.
    info.depth = report.bitDepth == 16 ? ImageSampleDepth::k16 : ImageSampleDepth::k8;
    info.hasAlpha = report.hasAlpha;
    // A colour space given by the caller outranks the file's chunks, and info says so. The fields
    // below are copied in either case, so an unusable profile is reported even when a colour space
    // was given.
    info.colorSource = read.colorSpace.empty() ? SourceOf(report.colorSource) : ImageColorSource::kGiven;
    info.unusableProfile = report.unusableProfile;
    info.masteringDisplay = report.masteringDisplay;
    info.contentLightLevel = report.contentLightLevel;
    info.warnings = report.warnings;
}

// Sets the message and returns the status, so that a caller can end with one return statement. The
// text names no size, because a header that cannot be read gives none.
int DamagedPNGHeader(const std::string& path, std::string& error) {
    error = path + " is a damaged PNG file: its header or the chunks before the image cannot be read";
    return kImageFileDamaged;
}

// Expects a report whose decoding gave no frame. tooLarge is tested first and has its own status.
// The two other cases share kImageFileDamaged and differ in their message only.
int RefusedPNG(const VF::PNGDecodeReport& report, const std::string& path, std::string& error) {
    const std::string size = std::to_string(report.width) + " x " + std::to_string(report.height) + " pixels";
    if (report.tooLarge) {
        // One factor is widened before the product is taken: 70000 x 70000 is 4900000000 pixels,
        // which in 32 bits would wrap to 605032704.
        error = path + " is " + size + " (" + std::to_string(std::uint64_t(report.width) * report.height) +
                "), more than the decoder takes";
        return kImageFileTooLarge;
    }
    error = report.dataTooShort
                ? path + " is a damaged PNG file: its image data ends long before the " + size + " its header declares"
                : path + " is a damaged PNG file: its image data cannot be read";
    return kImageFileDamaged;
}

}  // namespace imagefiles

namespace {

// Starts from a copy of the caller's PNG options and overwrites the fields that the general write
// options also cover. For bit depth, colour chunks, mastering display, light level and alpha, what
// options.png says therefore has no effect.
int EncodePNG(const std::string& name, const zel::InterfaceRef<zel::IVideoFrame>& frame,
              const ImageWriteOptions& options, std::shared_ptr<zel::RecycledMemory>& bytes, std::string& error) {
    VF::PNGEncodeOptions png = options.png;
    // Any depth other than k16 would become 8 bits here. EncodeImageFile has refused depths that
    // PNG does not hold before this is called, so in its calls the other value is k8.
    png.bitDepth = options.depth == ImageSampleDepth::k16 ? VF::PNGBitDepth::k16 : VF::PNGBitDepth::k8;
    png.colorSpaceChunks = options.colorTags;
    png.masteringDisplay = options.masteringDisplay;
    png.contentLightLevel = options.contentLightLevel;
    png.alpha = options.alpha;
    bytes = VF::CompressPNG(frame, png);
    // A null block and an empty one both count as failure. In the second case bytes is left
    // pointing to the empty block, so callers must go by the status.
    if (!bytes || bytes->size() == 0) {
        error = "cannot encode " + name + " as PNG";
        return kImageFileCannotWrite;
    }
    return 0;
}

}  // namespace

namespace imagefiles {

// Assigns bytes as its last step, so a failed read leaves the caller's pointer as it was. It does
// not test for an empty file: DecodeImageFile does that.
int ReadFileBytes(const std::string& path, std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error) {
    try {
        // The library takes UTF-8 names: other bytes would name another file on the way.
        if (zel::string::UTF16toStdString(zel::string::UTF8to16(path)) != path) {
            error = path + " is not a UTF-8 file name, which the library needs";
            return kImageFileUnreadable;
        }
        // Shared because the block made below points into this vector instead of copying it. If
        // the vector ended with this call, the block would point to freed memory.
        auto file = std::make_shared<std::vector<std::uint8_t>>();
        const int read = ORL::ReadRegularFile(path, kLargestFileRead, *file);
        if (read != 0) {
            error = WhyUnreadable(path, read);
            return kImageFileUnreadable;
        }
        // Created with size 0, as the contents come from the attached vector.
        std::shared_ptr<zel::RecycledMemory> block = zel::RecycledMemory::Create(0);
        // A null block is turned into the exception that a failed allocation of the vector throws,
        // so that the handler below gives both the same message and status.
        if (!block) throw std::bad_alloc();
        block->AttachToExternalBuffer(file, file->data(), file->size());
        bytes = block;
        return 0;
    } catch (const std::bad_alloc&) {
        error = "no memory to read " + path;
        return kImageFileOutOfMemory;
    }
}

}  // namespace imagefiles

// Clears info and error itself although DecodeImageFile does so too: when the file cannot be read,
// DecodeImageFile is not reached, and results of an earlier call would remain.
int ReadImageFile(const std::string& path, const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame,
                  ImageFileInfo& info, std::string& error) {
    info = ImageFileInfo();
    error.clear();
    std::shared_ptr<const zel::RecycledMemory> bytes;
    const int read = imagefiles::ReadFileBytes(path, bytes, error);
    return read != 0 ? read : DecodeImageFile(bytes, path, options, frame, info, error);
}

int ReadImageFileBytes(const std::string& path, std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error) {
    // ReadFileBytes leaves bytes alone on failure, so without this reset a failed call would leave
    // the bytes of an earlier file in place.
    bytes.reset();
    error.clear();
    return imagefiles::ReadFileBytes(path, bytes, error);
}

// The format is taken from the first bytes, and name serves for messages only: a PNG file called
// photo.jpg is decoded as PNG.
int DecodeImageFile(const std::shared_ptr<const zel::RecycledMemory>& bytes, const std::string& name,
                    const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame, ImageFileInfo& info,
                    std::string& error) {
    info = ImageFileInfo();
    error.clear();
    // Has to precede FormatOfContent, which compares the memory it is given and does not test the
    // pointer.
    if (!bytes || !bytes->data() || bytes->size() == 0) {
        error = name + " is empty, not an image file";
        return kImageFileUnreadable;
    }
    try {
        // Stored in info before any decoding, so that failures further down still report which
        // format was found.
        info.format = imagefiles::FormatOfContent(bytes->data(), bytes->size());
        switch (info.format) {
            case ImageFileFormat::kUnknown:
                error = name + " is not an image file of a format the library reads (PNG, OpenEXR, TIFF, DPX, JPEG)";
                return kImageFileUnknownFormat;
            case ImageFileFormat::kPNG:
                return ReadPNG(bytes, name, options, frame, info, error);
            default:
                // Gets OpenEXR, TIFF, DPX and JPEG, the other formats that FormatOfContent can
                // return. A new row in kFormats would also end up here unless it gets a case of
                // its own.
                return imagefiles::ReadWithOpenImageIO(bytes->data(), bytes->size(), info.format, name, options, frame,
                                                       info, error);
        }
    } catch (const std::bad_alloc&) {
        // Catches failed allocations of both decoders. The OpenImageIO path also throws bad_alloc
        // when its module reports being out of memory.
        error = "no memory to read " + name;
        return kImageFileOutOfMemory;
    }
}

// Settles the format and checks the depth before any pixel is touched. bytes is cleared at the
// start, and on the OpenImageIO path it is set only after encoding has succeeded.
int EncodeImageFile(const std::string& name, const zel::InterfaceRef<zel::IVideoFrame>& frame,
                    const ImageWriteOptions& options, std::shared_ptr<zel::RecycledMemory>& bytes, std::string& error) {
    bytes.reset();
    error.clear();
    if (frame.empty()) {
        error = "cannot encode " + name + ": no frame";
        return kImageFileCannotWrite;
    }
    // A format set in the options wins over the extension: the name a.png with kTIFF is encoded as
    // TIFF. The name is looked at only when the options leave the format open.
    const ImageFileFormat format =
        options.format != ImageFileFormat::kUnknown ? options.format : ImageFileFormatForPath(name);
    if (format == ImageFileFormat::kUnknown) {
        error = name +
                ": the file name's extension names no format the library writes (.png, .exr, .tif, .tiff, "
                ".dpx, .jpg, .jpeg)";
        return kImageFileUnknownFormat;
    }
    // No depth is replaced silently: JPEG with k16 is an error. A caller who wants the nearest
    // depth can ask DefaultDepthForFormat beforehand.
    if (!ImageFileFormatHoldsDepth(format, options.depth)) {
        error = std::string(ImageFileFormatName(format)) + " does not hold samples of depth " +
                ImageSampleDepthName(options.depth) + " (" + name + ")";
        return kImageFileCannotWrite;
    }
    try {
        if (format == ImageFileFormat::kPNG) return EncodePNG(name, frame, options, bytes, error);
        auto encoded = std::make_shared<std::vector<std::uint8_t>>();
        // Without an alpha option the frame's own flag decides. The module may still drop alpha
        // for a format that is written without it.
        const int result = imagefiles::EncodeWithOpenImageIO(
            name, format, frame, options, options.alpha.value_or(frame->GetHasAlpha()), *encoded, error);
        if (result != 0) return result;
        bytes = zel::RecycledMemory::Create(0);
        if (!bytes) throw std::bad_alloc();
        // The block points into the encoded vector, so the shared pointer is passed along to keep
        // those bytes from ending with this call.
        bytes->AttachToExternalBuffer(encoded, encoded->data(), encoded->size());
        return 0;
    } catch (const std::bad_alloc&) {
        // The block may already exist when attaching the buffer throws. The reset makes sure that
        // no half-made result is returned with the error.
        bytes.reset();
        error = "no memory to encode " + name;
        return kImageFileOutOfMemory;
    }
}

}  // namespace CSC
