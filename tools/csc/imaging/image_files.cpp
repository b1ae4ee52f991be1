#include "imaging/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "VF/VideoFrameManipulators.h"
#include "files/output_file.h"
#include "files/standard_streams.h"

namespace {

constexpr unsigned char kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Why a path is no PNG file the decoder should be given; empty when it is a regular file that
// starts with the PNG signature. The open never blocks, so a FIFO or a device is refused at once.
std::string NotAPNGFile(const std::string& path) {
    // The library takes UTF-8 names: other bytes would reach it changed, naming another file.
    if (zel::string::UTF16toStdString(zel::string::UTF8to16(path)) != path)
        return path + " is not a UTF-8 file name, which the library needs";
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return "cannot read " + path + ": " + std::strerror(errno);
    struct stat status {};
    unsigned char signature[sizeof kPNGSignature] = {};
    std::string problem;
    if (fstat(descriptor, &status) != 0) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        problem = path + " is a directory, not a PNG file";
    } else if (!S_ISREG(status.st_mode)) {
        problem = path + " is not a regular file (a device, a FIFO or a socket), so it is not read";
    } else if (status.st_size == 0) {
        problem = path + " is empty, not a PNG file";
    } else if (read(descriptor, signature, sizeof signature) != ssize_t(sizeof signature) ||
               std::memcmp(signature, kPNGSignature, sizeof signature) != 0) {
        problem = path + " is not a PNG file";
    }
    close(descriptor);
    return problem;
}

// The frame's pixels in a new frame of another colour space: the frame library's frames cannot be
// given one after they are made.
bool WithColorSpace(const Frame& frame, const zel::ColorSpace& colorSpace, Frame& result) {
    const zel::Rect bounds = frame->GetBounds();
    Frame retagged;
    if (VF::CreateVideoFrame(retagged, frame->GetPixelType(), bounds.width, bounds.height, frame->GetPixelAspectRatio(),
                             colorSpace, false, false) != 0 ||
        retagged.empty()) {
        return false;
    }
    const auto from = frame.Query<zel::IVideoFrameMemoryAccess>(), to = retagged.Query<zel::IVideoFrameMemoryAccess>();
    const auto fromRows = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const auto toRows = retagged.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (from.empty() || to.empty() || fromRows.empty() || toRows.empty()) return false;
    const std::size_t lineBytes = std::size_t(bounds.width) * std::size_t(fromRows->GetBytesPerPixel());
    const auto* source = static_cast<const unsigned char*>(from->GetBaseAddress());
    auto* destination = static_cast<unsigned char*>(to->GetBaseAddress());
    for (int line = 0; line < bounds.height; ++line) {
        std::memcpy(destination + std::ptrdiff_t(line) * toRows->GetRowBytes(),
                    source + std::ptrdiff_t(line) * fromRows->GetRowBytes(), lineBytes);
    }
    retagged->SetFieldType(frame->GetFieldType());
    retagged->SetAlphaType(frame->GetAlphaType());
    result = retagged;
    return true;
}

// Why stdin's bytes are no PNG data; empty when they start with the PNG signature.
std::string NotPNGData(const zel::RecycledMemory& bytes) {
    if (bytes.size() == 0) return "stdin is empty, not a PNG file";
    if (bytes.size() < sizeof kPNGSignature || std::memcmp(bytes.data(), kPNGSignature, sizeof kPNGSignature) != 0)
        return "stdin is not a PNG file";
    return "";
}

}  // namespace

bool ReadImage(const std::string& path, const zel::ColorSpace& colorSpace, Frame& frame, std::string& error) {
    const std::string name = InputName(path);
    std::shared_ptr<const zel::RecycledMemory> bytes;
    if (path == kStandardStreamPath) {
        if (!ReadStandardInput(bytes, error)) return false;
        error = NotPNGData(*bytes);
    } else {
        error = NotAPNGFile(path);
    }
    if (!error.empty()) return false;
    Frame decoded;
    try {
        decoded = bytes ? VF::DecompressPNG(bytes) : VF::DecompressPNG(zel::string::UTF8to16(path));
    } catch (const VF::PNGException&) {
        error = name + " is a damaged PNG file: its header or the chunks before the image cannot be read";
        return false;
    }
    if (decoded.empty()) {
        error = name + " is a damaged PNG file, or holds more than " + std::to_string(VF::GetMaxDecodedPNGPixels()) +
                " pixels";
        return false;
    }
    if (colorSpace.empty()) {
        frame = decoded;
        return true;
    }
    if (!WithColorSpace(decoded, colorSpace, frame)) {
        error = "cannot make a frame for " + name + " in the colour space given";
        return false;
    }
    return true;
}

VF::PNGEncodeOptions ToolEncodeOptions(VF::PNGCompression compression) {
    VF::PNGEncodeOptions options;
    options.compression = compression;
    options.parallelDeflate = true;
    return options;
}

bool WriteImage(const std::string& path, const Frame& frame, std::string& error, const VF::PNGEncodeOptions& options) {
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(frame, options);
    if (!png || !png->data() || png->size() == 0) {
        error = "cannot encode " + path + " as PNG";
        return false;
    }
    return WriteOutputFile(path, png->data(), png->size(), error);
}
