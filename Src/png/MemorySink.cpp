/*
 * Appends each piece libpng writes to a block that is replaced by a larger one when the piece does
 * not fit.
 */
#include "png/MemorySink.h"

#include <cstring>
#include <new>

namespace VF::png {

void WriteToSink(png_structp png, png_bytep data, std::size_t count) {
    auto& sink = *static_cast<MemorySink*>(png_get_io_ptr(png));
    const std::size_t size = sink.output->size();
    // The subtraction cannot wrap, because written never passes the block's size. With size 100,
    // written 90 and count 30, only 10 bytes are free, so 160 are requested.
    if (count > size - sink.written) {
        // Keeps size + 2 * count from overflowing.
        if (count > (SIZE_MAX - size) / 2) throw std::bad_alloc();
        std::shared_ptr<zel::RecycledMemory> grown = zel::RecycledMemory::Create(0);
        if (!grown || !grown->Allocate(size + 2 * count)) throw std::bad_alloc();
        // Only the written bytes matter; the rest of both blocks is zero.
        if (sink.written > 0) std::memcpy(grown->data(), sink.output->data(), sink.written);
        sink.output = std::move(grown);
    }
    std::memcpy(sink.output->data() + sink.written, data, count);
    sink.written += count;
}

}  // namespace VF::png
