// SPDX-License-Identifier: BSD-3-Clause
// The file forms of the codec: the memory forms, with the file read or written whole.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "VF/PNG.h"
#include "orlfile.h"

namespace VF {

namespace {

// The largest PNG file read: what one 32-bit count of the file library covers.
constexpr std::uint64_t kLargestFileRead = 0xFFFFFFFFu;
// Writes go in pieces that such a count holds, so a larger encoding is not cut.
constexpr std::size_t kWritePiece = std::size_t(1) << 30;

// An unpaired surrogate would be replaced on the way to UTF-8, and another file read.
bool ToUTF8Path(const zel::UTF16String& path, std::string& utf8) {
    utf8 = zel::string::UTF16toStdString(path);
    return zel::string::UTF8to16(utf8) == path;
}

// The file's bytes, or an empty pointer when it cannot be read or is empty.
std::shared_ptr<const zel::RecycledMemory> ReadPNGFile(const zel::UTF16String& path) {
    std::string utf8;
    if (!ToUTF8Path(path, utf8)) return nullptr;
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    std::shared_ptr<zel::RecycledMemory> input;
    try {
        bytes = std::make_shared<std::vector<std::uint8_t>>();
        // Regular files only, opened without blocking: a FIFO or a device is refused at once.
        if (ORL::ReadRegularFile(utf8, kLargestFileRead, *bytes) != 0 || bytes->empty()) return nullptr;
        input = zel::RecycledMemory::Create(0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!input) return nullptr;
    input->AttachToExternalBuffer(bytes, bytes->data(), bytes->size());
    return input;
}

}  // namespace

void CompressPNG(const zel::UTF16String& path, const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    const std::shared_ptr<zel::RecycledMemory> png = CompressPNG(frame);
    if (!png || png->size() == 0) return;
    ORL::File file;
    if (file.Create(path, ORL::File::kAccessWrite, 0, ORL::File::kCreateAlways, 1, false) < 0) return;
    for (std::size_t done = 0; done < png->size();) {
        const auto piece = std::uint32_t(std::min(png->size() - done, kWritePiece));
        std::uint32_t written = 0;
        if (file.Write(png->data() + done, piece, &written) < 0 || written != piece) return;
        done += piece;
    }
}

zel::InterfaceRef<zel::IVideoFrame> DecompressPNG(const zel::UTF16String& path) {
    const std::shared_ptr<const zel::RecycledMemory> input = ReadPNGFile(path);
    return input ? DecompressPNG(input) : zel::InterfaceRef<zel::IVideoFrame>();
}

zel::InterfaceRef<zel::IVideoFrame> DecompressPNG(const zel::UTF16String& path, const PNGDecodeOptions& options,
                                                  PNGDecodeReport* report) {
    if (report) *report = PNGDecodeReport();
    const std::shared_ptr<const zel::RecycledMemory> input = ReadPNGFile(path);
    return input ? DecompressPNG(input, options, report) : zel::InterfaceRef<zel::IVideoFrame>();
}

bool GetPNGText(const zel::UTF16String& path, const std::string& keyword, std::string& text) {
    const std::shared_ptr<const zel::RecycledMemory> input = ReadPNGFile(path);
    return input && GetPNGText(input, keyword, text);
}

}  // namespace VF
