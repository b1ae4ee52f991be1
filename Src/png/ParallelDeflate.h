// SPDX-License-Identifier: BSD-3-Clause
// The image data of a PNG file made on several threads: rows filtered as libpng filters them, and
// horizontal bands of them deflated at once, joined into one zlib stream that any reader inflates.
// Each band ends on a full flush (byte-aligned, no block left open) except the last, which ends the
// stream; each band's deflate is primed with the 32 KiB of filtered data before it, so a band
// loses almost nothing against one stream; one Adler-32 covers the whole (adler32_combine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace VF::png {

// Turns one row of the frame's memory into the row of samples as the file holds them.
using RowPacker = void (*)(const std::uint8_t* frameRow, int width, std::uint8_t* pngRow);

struct DeflateRows {
    std::vector<const std::uint8_t*> rows;  // the frame's memory rows, top picture row first
    int width = 0;
    std::size_t rowBytes = 0;       // of a packed row, without its filter byte
    std::size_t bytesPerPixel = 0;  // of a packed row: the distance the Sub, Average and Paeth filters look back
    RowPacker pack = nullptr;
};

struct DeflateSettings {
    int level = 6;     // zlib's, 0 to 9
    int bandRows = 0;  // 0: chosen for the row size
    int threads = 0;   // 0: one a processor, at most kMaxDeflateThreads
};

constexpr int kMaxDeflateThreads = 16;

// The whole zlib stream of the filtered rows (header, bands, Adler-32), as libpng would write into
// the IDAT chunks. Throws std::bad_alloc when memory runs out and std::runtime_error when zlib
// fails.
std::vector<std::uint8_t> DeflateImageData(const DeflateRows& image, const DeflateSettings& settings);

// The same stream made as the rows arrive, for an encoder that never holds the picture: packed
// rows go in top first, each band is deflated on a thread of its own once its rows are in, and the
// stream leaves through the sink in order, byte for byte what DeflateImageData makes of the same
// rows and settings. At most twice the threads' bands are held at once, so memory stays at a few
// bands whatever the picture's height. With one thread (or one band) the bands are deflated on
// the caller's thread. Throws as DeflateImageData, from the call that finds the failure.
class DeflateStream {
public:
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

    // The stream's header goes to the sink at once.
    DeflateStream(int width, int height, std::size_t rowBytes, std::size_t bytesPerPixel,
                  const DeflateSettings& settings, Sink sink);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // The next row, rowBytes packed as the file holds them.
    void AddRow(const std::uint8_t* packed);
    // After the last row: every band still in flight, then the Adler-32, through the sink.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The rows of a band chosen for rows of rowBytes: about 256 KiB of data a band (at least a row), so the
// flushes and the priming cost little; tests use it to find a band's boundary.
int AutomaticBandRows(std::size_t rowBytes);

// The filters libpng tries for an image: all five, less those that look at a row above when there
// is one row, or at a pixel to the left when there is one column.
enum FilterSet : unsigned { kTrySub = 1, kTryUp = 2, kTryAverage = 4, kTryPaeth = 8 };
unsigned FiltersFor(int width, int height);

// libpng's adaptive filter (None and the filters of the set tried, the smallest sum of the filtered
// bytes taken as signed values wins, the earlier filter on a tie) of row against previous (zeros
// above the first row); writes the filter byte and the filtered row, rowBytes + 1 bytes, to out.
void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t rowBytes, std::size_t bytesPerPixel,
               unsigned filters, std::uint8_t* out, std::uint8_t* scratch);

}  // namespace VF::png
