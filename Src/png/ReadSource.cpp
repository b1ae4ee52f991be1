#include "png/ReadSource.h"

#include <cstring>

#include "VF/PNG.h"

namespace VF::png {

void ReadFromSource(png_structp png, png_bytep destination, std::size_t count) {
    auto& source = *static_cast<ReadSource*>(png_get_io_ptr(png));
    const std::size_t size = source.input->size();
    // Written so that it cannot wrap: position never exceeds size.
    if (count > size - source.position) throw PNGException();
    std::memcpy(destination, source.input->data() + source.position, count);
    source.position += count;
}

}  // namespace VF::png
