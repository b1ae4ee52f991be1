// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/OpenImageIOFiles.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "VideoFrameManipulators/FloatFrames.h"
#include "framelibrary.h"
#include "imagefiles/EmbeddedProfiles.h"
#include "imagefiles/ImageFormats.h"
#include "imagefiles/OpenImageIOTags.h"
#include "renderer.h"

namespace CSC::imagefiles {

namespace {

// Samples of the rows read or written with one call.
constexpr std::size_t kBandSamples = std::size_t(1) << 18;

// OpenImageIO keeps the last error per thread; taking it also clears it.
std::string ErrorOf(OIIO::ImageInput& in) {
    const std::string text = in.geterror();
    return text.empty() ? std::string("the reader gave no reason") : text;
}
std::string ErrorOf(OIIO::ImageOutput& out) {
    const std::string text = out.geterror();
    return text.empty() ? std::string("the writer gave no reason") : text;
}

ImageSampleDepth DepthOf(const OIIO::ImageSpec& spec) {
    switch (spec.format.basetype) {
        case OIIO::TypeDesc::UINT8:
        case OIIO::TypeDesc::INT8:
            return ImageSampleDepth::k8;
        case OIIO::TypeDesc::UINT16:
        case OIIO::TypeDesc::INT16: {
            const int bits = spec.get_int_attribute("oiio:BitsPerSample", 16);
            return bits <= 10 ? ImageSampleDepth::k10 : ImageSampleDepth::k16;
        }
        case OIIO::TypeDesc::HALF:
            return ImageSampleDepth::k16Float;
        default:
            return ImageSampleDepth::k32Float;
    }
}

OIIO::TypeDesc TypeOf(ImageSampleDepth depth) {
    switch (depth) {
        case ImageSampleDepth::k8:
            return OIIO::TypeDesc::UINT8;
        case ImageSampleDepth::k10:
        case ImageSampleDepth::k16:
            return OIIO::TypeDesc::UINT16;
        case ImageSampleDepth::k16Float:
            return OIIO::TypeDesc::HALF;
        default:
            return OIIO::TypeDesc::FLOAT;
    }
}

// Integer samples rounded to the depth's codes here, so that every format rounds alike: 10-bit
// codes go to the writer as the 16-bit values it takes them from.
void Quantize(float* samples, int count, ImageSampleDepth depth) {
    const int bits = IntegerBits(depth);
    if (bits == 0) return;
    const float largest = float((1 << bits) - 1);
    for (int i = 0; i < count; ++i) {
        const float v = samples[i];
        const float code = !(v > 0.0f) ? 0.0f : v >= 1.0f ? largest : float(int(v * largest + 0.5f));
        samples[i] = code / largest;
    }
}

// The reader hands 8-bit codes as bytes and deeper ones as 16-bit values (10-bit codes scaled to the
// 16-bit range).
void CodesToValues(const std::uint16_t* codes, std::size_t count, int bits, float* values) {
    const float largest = float((1 << bits) - 1);
    if (bits == 8) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(codes);
        for (std::size_t i = 0; i < count; ++i) values[i] = float(bytes[i]) / largest;
        return;
    }
    constexpr std::uint32_t kSixteenBitLargest = 65535;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t code =
            bits == 16 ? codes[i] : (codes[i] * std::uint32_t(largest) + kSixteenBitLargest / 2) / kSixteenBitLargest;
        values[i] = float(code) / largest;
    }
}

// OpenImageIO 2.4's memory reader adds an offset and a size that the file gives without checking
// that the sum does not wrap, and copies from past the end of the block; reads here stop at its end.
class BoundedMemoryReader final : public OIIO::Filesystem::IOMemReader {
public:
    using IOMemReader::IOMemReader;
    size_t read(void* buffer, size_t size) override {
        const size_t done = pread(buffer, size, m_pos);
        m_pos += std::int64_t(done);
        return done;
    }
    size_t pread(void* buffer, size_t size, std::int64_t offset) override {
        const OIIO::cspan<unsigned char> block = this->buffer();
        const auto total = std::size_t(block.size());
        if (offset < 0 || std::uint64_t(offset) >= total) return 0;
        size = std::min(size, total - std::size_t(offset));
        std::memcpy(buffer, block.data() + offset, size);
        return size;
    }
};

}  // namespace

int ReadWithOpenImageIO(const std::uint8_t* bytes, std::size_t size, ImageFileFormat format, const std::string& path,
                        const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame,
                        ImageFileInfo& info, std::string& error) {
    const zel::ColorSpace& given = options.colorSpace;
    const std::string kind = ImageFileFormatName(format);
    // The reader is given a copy in which no embedded profile can be found; the library reads it.
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    const std::vector<std::uint8_t> profile = TakeEmbeddedProfile(format, copy);
    if (format == ImageFileFormat::kDPX && !DPXHeaderFits(copy)) {
        error = path + " is a damaged DPX file: its header's sizes reach beyond the file";
        return kImageFileDamaged;
    }
    std::uint64_t bound = VF::GetMaxDecodedPNGPixels();
    if (options.maxPixels > 0) bound = std::min(bound, options.maxPixels);
    const OpenEXRWindows windows =
        format == ImageFileFormat::kOpenEXR ? CheckOpenEXRWindows(copy, bound) : OpenEXRWindows::kFit;
    if (windows == OpenEXRWindows::kDamaged) {
        error = path + " is a damaged OpenEXR file: its header runs past its end";
        return kImageFileDamaged;
    }
    if (windows == OpenEXRWindows::kTooLarge) {
        info.tooLarge = true;
        error = path + " is an OpenEXR file of more pixels than the decoder takes";
        return kImageFileTooLarge;
    }
    BoundedMemoryReader proxy(copy.data(), copy.size());
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::create(OpenImageIOPluginName(format));
    if (!in || !in->set_ioproxy(&proxy)) {
        error = "cannot read " + path + ": OpenImageIO has no " + kind + " reader";
        return kImageFileUnknownFormat;
    }
    OIIO::ImageSpec spec;
    if (!in->open(InMemoryName(format), spec)) {
        error = path + " is a damaged " + kind + " file: " + ErrorOf(*in);
        return kImageFileDamaged;
    }
    if (spec.width <= 0 || spec.height <= 0 || spec.depth > 1 || spec.nchannels <= 0) {
        error = path + " is a " + kind + " file without a picture of one layer";
        return kImageFileDamaged;
    }
    info.width = spec.width;
    info.height = spec.height;
    info.depth = DepthOf(spec);
    info.hasAlpha = spec.alpha_channel >= 0 || spec.nchannels == 2 || spec.nchannels >= 4;
    const std::uint64_t pixels = std::uint64_t(spec.width) * std::uint64_t(spec.height);
    if (pixels > VF::GetMaxDecodedPNGPixels() || (options.maxPixels > 0 && pixels > options.maxPixels)) {
        info.tooLarge = true;
        error = path + " is " + std::to_string(spec.width) + " x " + std::to_string(spec.height) + " pixels (" +
                std::to_string(pixels) + "), more than the decoder takes";
        return kImageFileTooLarge;
    }
    zel::ColorSpace colorSpace = ColorSpaceFromSpec(spec, format, profile, info);
    if (!given.empty()) {
        colorSpace = given;
        info.colorSource = ImageColorSource::kGiven;
    }
    zel::InterfaceRef<zel::IVideoFrame> decoded;
    if (VF::CreateVideoFrame(decoded, zel::kPixelFormat_BGRA_4444_32f, spec.width, spec.height, {1, 1}, colorSpace,
                             false, false) < 0 ||
        decoded.empty()) {
        error = "no memory for the " + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                " float frame of " + path;
        return kImageFileOutOfMemory;
    }
    decoded->SetFieldType(zel::kFieldType_Progressive);
    const auto memory = decoded.Query<zel::IVideoFrameMemoryAccess>();
    const int rowBytes = decoded.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const bool bottomUp = IR_IsOriginBottomLeft(kIRFormat_BGRA_32f);
    const int channels = std::min(spec.nchannels, 4);
    const bool grey = channels <= 2;
    const std::size_t samples = std::size_t(spec.width) * std::size_t(channels);
    // Rows are asked for in bands: each call costs the reader a buffer of its own, which for a tall
    // narrow picture read row by row costs more than its pixels.
    const int bandRows = int(std::clamp<std::size_t>(kBandSamples / samples, 1, std::size_t(spec.height)));
    std::vector<float> rows(samples * std::size_t(bandRows));
    // Integer samples are read as integers and divided here, so that each is code / largest code
    // exactly (the reader's own conversion multiplies by a reciprocal, one unit off at times).
    const int bits = IntegerBits(info.depth);
    std::vector<std::uint16_t> codes(bits > 0 ? rows.size() : 0);
    const OIIO::TypeDesc readAs = bits == 8  ? OIIO::TypeDesc::UINT8
                                  : bits > 0 ? OIIO::TypeDesc::UINT16
                                             : OIIO::TypeDesc::FLOAT;
    for (int first = 0; first < spec.height; first += bandRows) {
        const int count = std::min(bandRows, spec.height - first);
        void* target = bits > 0 ? static_cast<void*>(codes.data()) : static_cast<void*>(rows.data());
        if (!in->read_scanlines(0, 0, spec.y + first, spec.y + first + count, 0, 0, channels, readAs, target)) {
            error = path + " is a damaged " + kind + " file: " + ErrorOf(*in);
            return kImageFileDamaged;
        }
        if (bits > 0) CodesToValues(codes.data(), samples * std::size_t(count), bits, rows.data());
        for (int r = 0; r < count; ++r) {
            const int y = first + r;
            const int line = bottomUp ? spec.height - 1 - y : y;
            auto* out = reinterpret_cast<float*>(static_cast<std::uint8_t*>(memory->GetBaseAddress()) +
                                                 std::ptrdiff_t(line) * rowBytes);
            const float* sample = rows.data() + samples * std::size_t(r);
            for (int x = 0; x < spec.width; ++x, sample += channels, out += 4) {
                out[0] = grey ? sample[0] : sample[2];
                out[1] = grey ? sample[0] : sample[1];
                out[2] = sample[0];
                out[3] = channels == 2 ? sample[1] : channels == 4 ? sample[3] : 1.0f;
            }
        }
    }
    in->close();
    frame = decoded;
    return 0;
}

int EncodeWithOpenImageIO(const std::string& name, ImageFileFormat format,
                          const zel::InterfaceRef<zel::IVideoFrame>& frame, const ImageWriteOptions& options,
                          bool alpha, std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string kind = ImageFileFormatName(format);
    const zel::InterfaceRef<zel::IVideoFrame> floats = VF::FloatFrameOf(frame);
    if (floats.empty()) {
        error = "cannot encode " + name + ": the frame cannot be read as float samples";
        return kImageFileCannotWrite;
    }
    const zel::Rect bounds = floats->GetBounds();
    // JPEG and DPX here hold no alpha.
    const bool withAlpha = alpha && format != ImageFileFormat::kJPEG && format != ImageFileFormat::kDPX;
    const int channels = withAlpha ? 4 : 3;
    OIIO::ImageSpec spec(bounds.width, bounds.height, channels, TypeOf(options.depth));
    if (withAlpha) spec.alpha_channel = 3;
    if (options.depth == ImageSampleDepth::k10) spec.attribute("oiio:BitsPerSample", 10);
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    if (ratio.numerator > 0 && ratio.denominator > 0)
        spec.attribute("PixelAspectRatio", float(ratio.numerator) / float(ratio.denominator));
    if (options.colorTags) ColorSpaceToSpec(frame->GetColorSpace(), format, spec);

    OIIO::Filesystem::IOVecOutput proxy(bytes);
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(OpenImageIOPluginName(format));
    if (!out || !out->set_ioproxy(&proxy)) {
        error = "cannot encode " + name + ": OpenImageIO has no " + kind + " writer";
        return kImageFileCannotWrite;
    }
    if (!out->open(InMemoryName(format), spec)) {
        error = "cannot encode " + name + " as " + kind + ": " + ErrorOf(*out);
        return kImageFileCannotWrite;
    }
    const auto memory = floats.Query<zel::IVideoFrameMemoryAccess>();
    const int rowBytes = floats.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const bool bottomUp = IR_IsOriginBottomLeft(kIRFormat_BGRA_32f);
    // Written in bands, as read: a call per row costs the writer more than the row.
    const std::size_t samples = std::size_t(bounds.width) * std::size_t(channels);
    const int bandRows = int(std::clamp<std::size_t>(kBandSamples / samples, 1, std::size_t(bounds.height)));
    std::vector<float> rows(samples * std::size_t(bandRows));
    for (int first = 0; first < bounds.height; first += bandRows) {
        const int count = std::min(bandRows, bounds.height - first);
        for (int r = 0; r < count; ++r) {
            const int y = first + r;
            const int line = bottomUp ? bounds.height - 1 - y : y;
            const auto* in = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(memory->GetBaseAddress()) +
                                                            std::ptrdiff_t(line) * rowBytes);
            float* o = rows.data() + samples * std::size_t(r);
            for (int x = 0; x < bounds.width; ++x, in += 4, o += channels) {
                o[0] = in[2];
                o[1] = in[1];
                o[2] = in[0];
                if (withAlpha) o[3] = in[3];
            }
        }
        Quantize(rows.data(), int(samples * std::size_t(count)), options.depth);
        if (!out->write_scanlines(first, first + count, 0, OIIO::TypeDesc::FLOAT, rows.data())) {
            error = "cannot encode " + name + " as " + kind + ": " + ErrorOf(*out);
            return kImageFileCannotWrite;
        }
    }
    if (!out->close()) {
        error = "cannot encode " + name + " as " + kind + ": " + ErrorOf(*out);
        return kImageFileCannotWrite;
    }
    return 0;
}

}  // namespace CSC::imagefiles
