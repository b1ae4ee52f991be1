// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/OpenImageIOFiles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "VideoFrameManipulators/FloatFrames.h"
#include "framelibrary.h"
#include "imagefiles/EmbeddedProfiles.h"
#include "imagefiles/ImageFormats.h"
#include "imagefiles/OpenImageIOModuleLoader.h"
#include "imagefiles/OpenImageIOTags.h"
#include "renderer.h"

namespace CSC::imagefiles {

namespace {

// Samples of the rows read or written with one call.
constexpr std::size_t kBandSamples = std::size_t(1) << 18;
// Integer samples of 10 bits or fewer are 10-bit codes (DPX) held in 16-bit samples.
constexpr int kLargestTenBitSamples = 10;

// The bit count matters only for 16-bit samples, where it separates 10-bit codes from full 16-bit
// ones. Types without a case are reported as k32Float, and the reader is then asked for floats.
ImageSampleDepth DepthOf(const oiio::FileHeader& header) {
    switch (header.samples) {
        case oiio::SampleType::kUInt8:
            return ImageSampleDepth::k8;
        case oiio::SampleType::kUInt16:
            return header.bitsPerSample <= kLargestTenBitSamples ? ImageSampleDepth::k10 : ImageSampleDepth::k16;
        case oiio::SampleType::kHalf:
            return ImageSampleDepth::k16Float;
        default:
            return ImageSampleDepth::k32Float;
    }
}

// k10 and k16 share one sample type, so the type alone does not tell the writer which is meant.
// EncodeWithOpenImageIO adds the bit count for k10.
oiio::SampleType TypeOf(ImageSampleDepth depth) {
    switch (depth) {
        case ImageSampleDepth::k8:
            return oiio::SampleType::kUInt8;
        case ImageSampleDepth::k10:
        case ImageSampleDepth::k16:
            return oiio::SampleType::kUInt16;
        case ImageSampleDepth::k16Float:
            return oiio::SampleType::kHalf;
        default:
            return oiio::SampleType::kFloat;
    }
}

// The module, or null with error saying why it is missing.
oiio::IModule* ModuleFor(const std::string& action, std::string& error) {
    // The callers use the module through a plain pointer and do not release it.
    const LoadedOpenImageIOModule& loaded = OpenImageIOModule();
    if (!loaded.module)
        error = "cannot " + action + ": the module that reads and writes OpenEXR, TIFF, DPX and JPEG files cannot be " +
                "loaded (" + loaded.failure + "); PNG files need no module";
    return loaded.module;
}

// A status of the module that is no success: out of memory goes where every other allocation
// failure of the calls goes.
void ThrowIfOutOfMemory(oiio::Status status) {
    // Has to run on each status before the comparison with kOk, otherwise a shortage of memory
    // would be reported as a damaged file or a failed encoding.
    if (status == oiio::Status::kOutOfMemory) throw std::bad_alloc();
}

// Integer samples rounded to the depth's codes here, so that every format rounds alike: 10-bit
// codes go to the writer as the 16-bit values it takes them from.
void Quantize(float* samples, int count, ImageSampleDepth depth) {
    const int bits = IntegerBits(depth);
    if (bits == 0) return;
    const float largest = float((1 << bits) - 1);
    for (int i = 0; i < count; ++i) {
        const float v = samples[i];
        // Written as a negated comparison so that NaN also becomes 0. Values from 1 up, infinity
        // included, take the largest code, so the conversion to int sees only values between 0 and
        // 1 times largest. For 10 bits, 0.5 gives 0.5 * 1023 + 0.5 = 512, code 512.
        const float code = !(v > 0.0f) ? 0.0f : v >= 1.0f ? largest : float(int(v * largest + 0.5f));
        // Turned back into a fraction, as the writer is given floats: code 512 of 10 bits goes out
        // as 512 / 1023.
        samples[i] = code / largest;
    }
}

// The reader hands 8-bit codes as bytes and deeper ones as 16-bit values (10-bit codes scaled to the
// 16-bit range).
void CodesToValues(const std::uint16_t* codes, std::size_t count, int bits, float* values) {
    const float largest = float((1 << bits) - 1);
    // With 8 bits the reader was asked for bytes, so they lie packed at the start of the 16-bit
    // buffer and must be read through a byte pointer.
    if (bits == 8) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(codes);
        for (std::size_t i = 0; i < count; ++i) values[i] = float(bytes[i]) / largest;
        return;
    }
    constexpr std::uint32_t kSixteenBitLargest = 65535;
    for (std::size_t i = 0; i < count; ++i) {
        // Adding half the divisor rounds to the nearest code. The 10-bit code 512 arrives as
        // 32800: 32800 * 1023 + 32767 = 33587167, divided by 65535 gives 512 again. The largest
        // sum, 67075072, fits 32 bits.
        const std::uint32_t code =
            bits == 16 ? codes[i] : (codes[i] * std::uint32_t(largest) + kSixteenBitLargest / 2) / kSixteenBitLargest;
        values[i] = float(code) / largest;
    }
}

}  // namespace

// Runs from cheap checks to costly work: module, header checks on the bytes, opening, size limit,
// frame, then rows. info is filled along the way, so a refusal can still carry what was known by
// then. frame is assigned at the very end, so a file that breaks off halfway leaves the caller's
// frame untouched.
int ReadWithOpenImageIO(const std::uint8_t* bytes, std::size_t size, ImageFileFormat format, const std::string& path,
                        const ImageReadOptions& options, zel::InterfaceRef<zel::IVideoFrame>& frame,
                        ImageFileInfo& info, std::string& error) {
    oiio::IModule* module = ModuleFor("read " + path, error);
    if (!module) return kImageFileFormatModuleMissing;
    const zel::ColorSpace& given = options.colorSpace;
    const std::string kind = ImageFileFormatName(format);
    // The reader is given a copy in which no embedded profile can be found; the library reads it.
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    const std::vector<std::uint8_t> profile = TakeEmbeddedProfile(format, copy);
    // Checked on the bytes before the reader is opened on them, so a header that does not fit the
    // file ends here.
    if (format == ImageFileFormat::kDPX && !DPXHeaderFits(copy)) {
        error = path + " is a damaged DPX file: its header's sizes reach beyond the file";
        return kImageFileDamaged;
    }
    // The smaller of the library's limit and the caller's applies. A maxPixels of 0 means that the
    // caller sets none, so it must not enter the minimum.
    std::uint64_t bound = VF::GetMaxDecodedPNGPixels();
    if (options.maxPixels > 0) bound = std::min(bound, options.maxPixels);
    // The bound is applied to OpenEXR before opening, so an oversized picture is refused without
    // the reader starting on it. Other formats meet the same limits after opening, once the header
    // gives their size.
    const OpenEXRWindows windows =
        format == ImageFileFormat::kOpenEXR ? CheckOpenEXRWindows(copy, bound) : OpenEXRWindows::kFit;
    if (windows == OpenEXRWindows::kDamaged) {
        error = path + " is a damaged OpenEXR file: its header runs past its end";
        return kImageFileDamaged;
    }
    if (windows == OpenEXRWindows::kTooLarge) {
        // No header has been read by the reader yet, so width and height in info are not set on
        // this path, unlike the later refusal for size.
        info.tooLarge = true;
        error = path + " is an OpenEXR file of more pixels than the decoder takes";
        return kImageFileTooLarge;
    }
    std::unique_ptr<oiio::IReader> in;
    oiio::FileHeader header;
    oiio::ColorAttributes attributes;
    std::string why;
    // The reader is given a pointer into copy and reads rows later, so copy must stay unchanged
    // while the reader is in use. Being declared before the reader, it is destroyed after it.
    const oiio::Status opened = module->OpenReader(OpenImageIOPluginName(format), InMemoryName(format), copy.data(),
                                                   copy.size(), in, header, attributes, why);
    ThrowIfOutOfMemory(opened);
    if (opened == oiio::Status::kNoPlugin) {
        error = "cannot read " + path + ": OpenImageIO has no " + kind + " reader";
        return kImageFileUnknownFormat;
    }
    if (opened != oiio::Status::kOk) {
        error = path + " is a damaged " + kind + " file: " + why;
        return kImageFileDamaged;
    }
    // Later code rests on this: a width or channel count of 0 would make samples 0 and the band
    // size a division by zero, and the clamp needs a height of at least 1.
    if (header.width <= 0 || header.height <= 0 || header.layers > 1 || header.channels <= 0) {
        error = path + " is a " + kind + " file without a picture of one layer";
        return kImageFileDamaged;
    }
    info.width = header.width;
    info.height = header.height;
    info.depth = DepthOf(header);
    // Follows the copy loop below, where the second sample of a two-channel picture and the fourth
    // of a picture with four or more channels go to the frame's alpha.
    info.hasAlpha = header.hasAlphaChannel || header.channels == 2 || header.channels >= 4;
    const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
    // Must precede the creation of the frame, which takes 16 bytes a pixel. The product is formed
    // in 64 bits, so two large sides cannot wrap to a small count.
    if (pixels > VF::GetMaxDecodedPNGPixels() || (options.maxPixels > 0 && pixels > options.maxPixels)) {
        info.tooLarge = true;
        error = path + " is " + std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels (" +
                std::to_string(pixels) + "), more than the decoder takes";
        return kImageFileTooLarge;
    }
    // The file's tags and profile are evaluated even when the caller gave a colour space, and the
    // given one then replaces the result. The order matters for info.colorSource, which has to end
    // as kGiven.
    zel::ColorSpace colorSpace = ColorSpaceFromAttributes(attributes, format, profile, info);
    if (!given.empty()) {
        colorSpace = given;
        info.colorSource = ImageColorSource::kGiven;
    }
    zel::InterfaceRef<zel::IVideoFrame> decoded;
    // A negative result and an empty frame are both reported as a lack of memory.
    if (VF::CreateVideoFrame(decoded, zel::kPixelFormat_BGRA_4444_32f, header.width, header.height, {1, 1}, colorSpace,
                             false, false) < 0 ||
        decoded.empty()) {
        error = "no memory for the " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                " float frame of " + path;
        return kImageFileOutOfMemory;
    }
    decoded->SetFieldType(zel::kFieldType_Progressive);
    const auto memory = decoded.Query<zel::IVideoFrameMemoryAccess>();
    // Lines are stepped by this value and not by width * 16, so a frame may have padding at the
    // end of its lines.
    const int rowBytes = decoded.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const bool bottomUp = IR_IsOriginBottomLeft(kIRFormat_BGRA_32f);
    // Channels beyond the fourth are not asked for. One or two channels are grey with optional
    // alpha, three or four are R, G, B and optional alpha.
    const int channels = std::min(header.channels, 4);
    const bool grey = channels <= 2;
    const std::size_t samples = std::size_t(header.width) * std::size_t(channels);
    // Rows are asked for in bands: each call costs the reader a buffer of its own, which for a tall
    // narrow picture read row by row costs more than its pixels.
    const int bandRows = int(std::clamp<std::size_t>(kBandSamples / samples, 1, std::size_t(header.height)));
    std::vector<float> rows(samples * std::size_t(bandRows));
    // Integer samples are read as integers and divided here, so that each is code / largest code
    // exactly (the reader's own conversion multiplies by a reciprocal, one unit off at times).
    const int bits = IntegerBits(info.depth);
    // Stays empty for float files, which are read straight into rows. For 8-bit files the bytes
    // need half of it.
    std::vector<std::uint16_t> codes(bits > 0 ? rows.size() : 0);
    const oiio::SampleType readAs = bits == 8  ? oiio::SampleType::kUInt8
                                    : bits > 0 ? oiio::SampleType::kUInt16
                                               : oiio::SampleType::kFloat;
    for (int first = 0; first < header.height; first += bandRows) {
        // The last band may be shorter than the others, so the loops below go by count and not by
        // bandRows. Older samples remain in the rest of the buffer.
        const int count = std::min(bandRows, header.height - first);
        void* target = bits > 0 ? static_cast<void*>(codes.data()) : static_cast<void*>(rows.data());
        const oiio::Status read = in->ReadRows(first, count, channels, readAs, target);
        ThrowIfOutOfMemory(read);
        if (read != oiio::Status::kOk) {
            error = path + " is a damaged " + kind + " file: " + in->Error();
            return kImageFileDamaged;
        }
        if (bits > 0) CodesToValues(codes.data(), samples * std::size_t(count), bits, rows.data());
        for (int r = 0; r < count; ++r) {
            const int y = first + r;
            const int line = bottomUp ? header.height - 1 - y : y;
            // The row size is in bytes, so the offset is added to a byte pointer before the cast
            // to float. The line number is widened first, as line * rowBytes may exceed an int in
            // a large frame.
            auto* out = reinterpret_cast<float*>(static_cast<std::uint8_t*>(memory->GetBaseAddress()) +
                                                 std::ptrdiff_t(line) * rowBytes);
            const float* sample = rows.data() + samples * std::size_t(r);
            for (int x = 0; x < header.width; ++x, sample += channels, out += 4) {
                // Samples arrive as R G B while the frame holds B G R A, so the first and third
                // change places. Grey fills all three with the one value.
                out[0] = grey ? sample[0] : sample[2];
                out[1] = grey ? sample[0] : sample[1];
                out[2] = sample[0];
                // Pictures of one or three channels have no alpha sample and become opaque.
                out[3] = channels == 2 ? sample[1] : channels == 4 ? sample[3] : 1.0f;
            }
        }
    }
    frame = decoded;
    return 0;
}

// The writer is given bytes when it is opened, so after a failure they may hold part of a file:
// the caller has to go by the status. Pixels come from a float version of the frame, while pixel
// aspect ratio and colour space are taken from the frame itself.
int EncodeWithOpenImageIO(const std::string& name, ImageFileFormat format,
                          const zel::InterfaceRef<zel::IVideoFrame>& frame, const ImageWriteOptions& options,
                          bool alpha, std::vector<std::uint8_t>& bytes, std::string& error) {
    oiio::IModule* module = ModuleFor("encode " + name, error);
    if (!module) return kImageFileFormatModuleMissing;
    const std::string kind = ImageFileFormatName(format);
    const zel::InterfaceRef<zel::IVideoFrame> floats = VF::FloatFrameOf(frame);
    if (floats.empty()) {
        error = "cannot encode " + name + ": the frame cannot be read as float samples";
        return kImageFileCannotWrite;
    }
    const zel::Rect bounds = floats->GetBounds();
    // JPEG and DPX here hold no alpha.
    const bool withAlpha = alpha && format != ImageFileFormat::kJPEG && format != ImageFileFormat::kDPX;
    oiio::WriteSpec writeSpec;
    writeSpec.width = bounds.width;
    writeSpec.height = bounds.height;
    // Grey pictures are written as three equal channels, as the frame does not say that it is
    // grey.
    writeSpec.channels = withAlpha ? 4 : 3;
    writeSpec.samples = TypeOf(options.depth);
    // TypeOf gives 16-bit samples for k10 as for k16, and this count is what tells them apart.
    if (options.depth == ImageSampleDepth::k10) writeSpec.bitsPerSample = IntegerBits(options.depth);
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    // Guards the division against a denominator of 0. An unset or negative ratio leaves the
    // default of writeSpec in place, while 4 to 3 becomes 1.333.
    if (ratio.numerator > 0 && ratio.denominator > 0)
        writeSpec.pixelAspectRatio = float(ratio.numerator) / float(ratio.denominator);
    // With the tags switched off, the colour attributes stay as a new WriteSpec has them.
    if (options.colorTags) writeSpec.color = ColorAttributesFor(frame->GetColorSpace(), format);

    std::unique_ptr<oiio::IWriter> out;
    std::string why;
    const oiio::Status opened =
        module->OpenWriter(OpenImageIOPluginName(format), InMemoryName(format), writeSpec, bytes, out, why);
    ThrowIfOutOfMemory(opened);
    if (opened == oiio::Status::kNoPlugin) {
        error = "cannot encode " + name + ": OpenImageIO has no " + kind + " writer";
        return kImageFileCannotWrite;
    }
    if (opened != oiio::Status::kOk) {
        error = "cannot encode " + name + " as " + kind + ": " + why;
        return kImageFileCannotWrite;
    }
    const auto memory = floats.Query<zel::IVideoFrameMemoryAccess>();
    const int rowBytes = floats.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const bool bottomUp = IR_IsOriginBottomLeft(kIRFormat_BGRA_32f);
    // Written in bands, as read: a call per row costs the writer more than the row.
    const std::size_t samples = std::size_t(bounds.width) * std::size_t(writeSpec.channels);
    // With alpha, a row of 1920 pixels has 7680 samples, so a band holds 34 rows. 1080 rows then
    // make 31 full bands and a last one of 26.
    const int bandRows = int(std::clamp<std::size_t>(kBandSamples / samples, 1, std::size_t(bounds.height)));
    std::vector<float> rows(samples * std::size_t(bandRows));
    for (int first = 0; first < bounds.height; first += bandRows) {
        const int count = std::min(bandRows, bounds.height - first);
        for (int r = 0; r < count; ++r) {
            const int y = first + r;
            // The same flip as in reading: rows go to the writer from the top, wherever the
            // frame's memory starts.
            const int line = bottomUp ? bounds.height - 1 - y : y;
            const auto* in = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(memory->GetBaseAddress()) +
                                                            std::ptrdiff_t(line) * rowBytes);
            float* o = rows.data() + samples * std::size_t(r);
            // The two pointers advance by different steps: the frame has four floats a pixel, the
            // output three when alpha is dropped.
            for (int x = 0; x < bounds.width; ++x, in += 4, o += writeSpec.channels) {
                // The opposite exchange to the one in reading, from B G R A to the R G B order of
                // files.
                o[0] = in[2];
                o[1] = in[1];
                o[2] = in[0];
                if (withAlpha) o[3] = in[3];
            }
        }
        // Works on the copied rows, so the samples of the frame are not altered. Only the part
        // filled in this band is passed. Float depths come through unchanged, values above 1
        // included.
        Quantize(rows.data(), int(samples * std::size_t(count)), options.depth);
        const oiio::Status written = out->WriteRows(first, count, rows.data());
        ThrowIfOutOfMemory(written);
        if (written != oiio::Status::kOk) {
            error = "cannot encode " + name + " as " + kind + ": " + out->Error();
            return kImageFileCannotWrite;
        }
    }
    // Finishing can fail even when each band was accepted, so its status is checked like theirs.
    // The bytes count as a whole file only after it succeeds.
    const oiio::Status finished = out->Finish();
    ThrowIfOutOfMemory(finished);
    if (finished != oiio::Status::kOk) {
        error = "cannot encode " + name + " as " + kind + ": " + out->Error();
        return kImageFileCannotWrite;
    }
    return 0;
}

}  // namespace CSC::imagefiles
