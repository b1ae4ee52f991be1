// SPDX-License-Identifier: BSD-3-Clause
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include "attributes.h"
#include "files.h"
#include "status.h"
#include "types.h"

namespace oiiowrapper {

namespace {

// Encodes an image into a caller's byte vector through an OpenImageIO output plugin. OpenWriter
// builds a Writer around the vector, opens it and hands it over only on success; the caller then
// sends float rows through WriteRows and ends with Finish. The output writes through proxy_ into
// that vector, so the vector must outlive the writer. Failures while opening go to the error
// argument, later ones to error_, which Error returns.
constexpr int kAlphaChannels = 4;

std::string ErrorOf(OIIO::ImageOutput& out) {
    const std::string text = out.geterror();
    return text.empty() ? std::string("the writer gave no reason") : text;
}

OIIO::ImageSpec ImageSpecOf(const oiio::WriteSpec& write) {
    OIIO::ImageSpec imageSpec(write.width, write.height, write.channels, TypeOf(write.samples));
    // Channel indices start at 0, so four channels put alpha at index 3.
    if (write.channels == kAlphaChannels) imageSpec.alpha_channel = kAlphaChannels - 1;
    if (write.bitsPerSample > 0) imageSpec.attribute("oiio:BitsPerSample", write.bitsPerSample);
    if (write.pixelAspectRatio > 0.f) imageSpec.attribute("PixelAspectRatio", write.pixelAspectRatio);
    PutColorAttributes(write.color, imageSpec);
    return imageSpec;
}

class Writer final : public oiio::IWriter {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : proxy_(bytes) {}

    Status Open(const char* plugin, const char* fileName, const oiio::WriteSpec& write, std::string& error) {
        output_ = OIIO::ImageOutput::create(plugin);
        // The proxy has to be in place before open, which may already write header bytes. A
        // refused proxy counts as a missing plugin and leaves error untouched.
        if (!output_ || !output_->set_ioproxy(&proxy_)) return Status::kNoPlugin;
        if (output_->open(fileName, ImageSpecOf(write))) return Status::kOk;
        error = ErrorOf(*output_);
        return Status::kFailed;
    }

    Status WriteRows(int first, int count, const float* rows) override {
        return Guarded(error_, [&] {
            // The end row is exclusive: first 16 with count 8 writes rows 16 to 23.
            return output_->write_scanlines(first, first + count, 0, OIIO::TypeDesc::FLOAT, rows) ? Status::kOk
                                                                                                  : Failed();
        });
    }

    Status Finish() override {
        return Guarded(error_, [&] { return output_->close() ? Status::kOk : Failed(); });
    }

    std::string Error() const override { return error_; }

private:
    Status Failed() {
        // geterror clears the message it returns, so the text is kept here for Error.
        error_ = ErrorOf(*output_);
        return Status::kFailed;
    }

    // Declared before the output, which writes through it until it is destroyed.
    OIIO::Filesystem::IOVecOutput proxy_;
    std::unique_ptr<OIIO::ImageOutput> output_;
    std::string error_;
};

}  // namespace

oiio::Status OpenWriter(const char* plugin, const char* fileName, const oiio::WriteSpec& writeSpec,
                        std::vector<std::uint8_t>& bytes, std::unique_ptr<oiio::IWriter>& writer, std::string& error) {
    return Guarded(error, [&] {
        auto opened = std::make_unique<Writer>(bytes);
        const Status status = opened->Open(plugin, fileName, writeSpec, error);
        if (status == Status::kOk) writer = std::move(opened);
        return status;
    });
}

}  // namespace oiiowrapper
