// SPDX-License-Identifier: BSD-3-Clause
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstring>

#include "attributes.h"
#include "files.h"
#include "status.h"
#include "types.h"

namespace oiiowrapper {

namespace {

// OpenImageIO keeps the last error per thread; taking it also clears it.
std::string ErrorOf(OIIO::ImageInput& in) {
    const std::string text = in.geterror();
    // Callers put this text into their messages, so a silent failure is given words of its own.
    return text.empty() ? std::string("the reader gave no reason") : text;
}

// Signed integers are classed with the unsigned type of their width. Types without a case, such as
// 32-bit integers and doubles, are reported as float.
SampleType SamplesOf(const OIIO::TypeDesc& type) {
    switch (type.basetype) {
        case OIIO::TypeDesc::UINT8:
        case OIIO::TypeDesc::INT8:
            return SampleType::kUInt8;
        case OIIO::TypeDesc::UINT16:
        case OIIO::TypeDesc::INT16:
            return SampleType::kUInt16;
        case OIIO::TypeDesc::HALF:
            return SampleType::kHalf;
        default:
            return SampleType::kFloat;
    }
}

constexpr int kBitsOf16BitSamples = 16;
constexpr int kBitsOf8BitSamples = 8;

// OpenImageIO 2.4's memory reader adds an offset and a size that the file gives without checking
// that the sum does not wrap, and copies from past the end of the block; reads here stop at its end.
class BoundedMemoryReader final : public OIIO::Filesystem::IOMemReader {
public:
    using IOMemReader::IOMemReader;
    // Goes through the bounded pread and advances by the bytes really copied, so a short read
    // leaves the position at the end of the block and not beyond it.
    size_t read(void* buffer, size_t size) override {
        const size_t done = pread(buffer, size, m_pos);
        m_pos += std::int64_t(done);
        return done;
    }
    size_t pread(void* buffer, size_t size, std::int64_t offset) override {
        const OIIO::cspan<unsigned char> block = this->buffer();
        const auto total = std::size_t(block.size());
        // The sign is checked before the cast, which would turn a negative offset into a huge one.
        // Past this line offset is less than total, so the subtraction below cannot wrap: in a
        // block of 100 bytes, 50 asked for at offset 90 give 10, and at offset 100 none.
        if (offset < 0 || std::uint64_t(offset) >= total) return 0;
        size = std::min(size, total - std::size_t(offset));
        std::memcpy(buffer, block.data() + offset, size);
        return size;
    }
};

class Reader final : public oiio::IReader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : proxy_(bytes, size) {}

    Status Open(const char* plugin, const char* fileName, oiio::FileHeader& header, oiio::ColorAttributes& color,
                std::string& error) {
        input_ = OIIO::ImageInput::create(plugin);
        // A plugin that cannot read through a proxy is treated like one that does not exist, as
        // the file is only in memory and could not be opened by name.
        if (!input_ || !input_->set_ioproxy(&proxy_)) return Status::kNoPlugin;
        OIIO::ImageSpec imageSpec;
        if (!input_->open(fileName, imageSpec)) {
            error = ErrorOf(*input_);
            return Status::kFailed;
        }
        // An OpenEXR data window may begin at any row, even a negative one. ReadRows adds this so
        // that its callers can count from 0.
        firstRow_ = imageSpec.y;
        header.width = imageSpec.width;
        header.height = imageSpec.height;
        header.layers = imageSpec.depth;
        header.channels = imageSpec.nchannels;
        header.hasAlphaChannel = imageSpec.alpha_channel >= 0;
        header.samples = SamplesOf(imageSpec.format);
        // Only 16-bit samples ask the file for its real depth, with 16 when it says nothing;
        // 10-bit codes thus report 10. Half and float samples report 0.
        header.bitsPerSample = header.samples == SampleType::kUInt16
                                   ? imageSpec.get_int_attribute("oiio:BitsPerSample", kBitsOf16BitSamples)
                               : header.samples == SampleType::kUInt8 ? kBitsOf8BitSamples
                                                                      : 0;
        color = ColorAttributesOf(imageSpec);
        return Status::kOk;
    }

    Status ReadRows(int first, int count, int channels, SampleType type, void* target) override {
        return Guarded(error_, [&] {
            // Subimage 0, mip level 0, and the end row is exclusive. With firstRow_ at -10, rows 0
            // to 15 are asked for as -10 up to but not including 6. OpenImageIO converts the
            // samples to the type asked for.
            if (input_->read_scanlines(0, 0, firstRow_ + first, firstRow_ + first + count, 0, 0, channels, TypeOf(type),
                                       target))
                return Status::kOk;
            error_ = ErrorOf(*input_);
            return Status::kFailed;
        });
    }

    std::string Error() const override { return error_; }

private:
    // Declared before the input, which reads through it until it is destroyed.
    BoundedMemoryReader proxy_;
    std::unique_ptr<OIIO::ImageInput> input_;
    int firstRow_ = 0;
    std::string error_;
};

}  // namespace

oiio::Status OpenReader(const char* plugin, const char* fileName, const std::uint8_t* bytes, std::size_t size,
                        std::unique_ptr<oiio::IReader>& reader, oiio::FileHeader& header, oiio::ColorAttributes& color,
                        std::string& error) {
    return Guarded(error, [&] {
        // The reader is handed over only after a successful open. On any failure, an exception
        // included, it is destroyed here and the caller's pointer is untouched.
        auto opened = std::make_unique<Reader>(bytes, size);
        const Status status = opened->Open(plugin, fileName, header, color, error);
        if (status == Status::kOk) reader = std::move(opened);
        return status;
    });
}

}  // namespace oiiowrapper
