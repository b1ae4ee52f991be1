/*
 * Checks the signature, then feeds libpng from the memory block, with the position in ReadSource
 * advancing after each read.
 */
#include "png/ReadSource.h"

#include <cstring>

#include "VF/PNG.h"

namespace VF::png {

namespace {
constexpr std::size_t kSignatureBytes = 8;
}  // namespace

bool StartReading(png_structp png, ReadSource& source) {
    const std::shared_ptr<const zel::RecycledMemory>& input = source.input;
    if (!input || !input->data() || input->size() <= kSignatureBytes ||
        png_sig_cmp(input->data(), 0, kSignatureBytes) != 0) {
        return false;
    }
    source.position = kSignatureBytes;
    // libpng keeps this pointer, so the source must outlive every read.
    png_set_read_fn(png, &source, ReadFromSource);
    // Tells libpng that the eight signature bytes are already consumed; otherwise it would look
    // for them at position 8, where the first chunk starts.
    png_set_sig_bytes(png, int(kSignatureBytes));
    return true;
}

void ReadFromSource(png_structp png, png_bytep destination, std::size_t count) {
    auto& source = *static_cast<ReadSource*>(png_get_io_ptr(png));
    const std::size_t size = source.input->size();
    // Written so that it cannot wrap: position never exceeds size.
    if (count > size - source.position) throw PNGException();
    std::memcpy(destination, source.input->data() + source.position, count);
    source.position += count;
}

}  // namespace VF::png
