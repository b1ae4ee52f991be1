// SPDX-License-Identifier: BSD-3-Clause
#include "png/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace VF::png {

namespace {

// RFC 1950: deflate with a 32 KiB window; the FLEVEL bits as zlib sets them for the level.
constexpr std::uint8_t kCompressionMethodAndWindow = 0x78;
constexpr int kWindowBits = 15;
constexpr std::size_t kWindowBytes = std::size_t(1) << kWindowBits;
constexpr int kMemoryLevel = 8;  // zlib's and libpng's default
constexpr std::size_t kBandBytes = std::size_t(1) << 18;

enum FilterType : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// libpng's measure of a filtered byte: its distance from zero as a signed value.
inline std::size_t Cost(std::uint8_t v) { return v < 128 ? v : 256 - v; }

inline std::uint8_t PaethPredictor(int a, int b, int c) {
    const int p = b - c;
    const int q = a - c;
    const int pa = p < 0 ? -p : p;
    const int pb = q < 0 ? -q : q;
    const int pc = (p + q) < 0 ? -(p + q) : p + q;
    return std::uint8_t((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

inline std::uint8_t Predicted(FilterType type, int a, int b, int c) {
    switch (type) {
        case kSub:
            return std::uint8_t(a);
        case kUp:
            return std::uint8_t(b);
        case kAverage:
            return std::uint8_t((a + b) >> 1);
        default:
            return PaethPredictor(a, b, c);
    }
}

// Filters row into out[1..] with type and returns the sum of its costs, or a partial sum above
// limit as soon as one is reached (the filter has lost; where it stops does not change which
// filter wins). The sum is looked at once a block, so the loops stay free of branches.
template <FilterType type>
std::size_t ApplyFilter(const std::uint8_t* row, const std::uint8_t* up, std::size_t rowBytes, std::size_t bpp,
                        std::uint8_t* out, std::size_t limit) {
    constexpr std::size_t kBlock = 256;
    out[0] = type;
    std::uint8_t* d = out + 1;
    std::size_t sum = 0;
    const std::size_t lead = std::min(bpp, rowBytes);
    for (std::size_t i = 0; i < lead; ++i) {
        d[i] = std::uint8_t(row[i] - Predicted(type, 0, up[i], 0));
        sum += Cost(d[i]);
    }
    for (std::size_t start = lead; start < rowBytes; start += kBlock) {
        if (sum > limit) return sum;
        const std::size_t end = std::min(rowBytes, start + kBlock);
        unsigned block = 0;
        for (std::size_t i = start; i < end; ++i) {
            const std::uint8_t v = std::uint8_t(row[i] - Predicted(type, row[i - bpp], up[i], up[i - bpp]));
            d[i] = v;
            block += unsigned(Cost(v));
        }
        sum += block;
    }
    return sum;
}

// The rows before a band starting at first whose filtered bytes fill the window.
int PrimingRows(int first, std::size_t rowBytes) {
    const std::size_t filteredRowBytes = rowBytes + 1;
    return std::min(first, int((kWindowBytes + filteredRowBytes - 1) / filteredRowBytes));
}

struct Band {
    int first = 0;
    int end = 0;
    std::vector<std::uint8_t> deflated;
    uLong adler = 0;
    std::size_t bytes = 0;  // filtered bytes of the band's own rows
};

class ZStream {
public:
    explicit ZStream(int level) {
        if (deflateInit2(&stream_, level, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_FILTERED) != Z_OK)
            throw std::runtime_error("zlib cannot start a deflate stream");
    }
    ~ZStream() { deflateEnd(&stream_); }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_{};
};

// Filters and deflates the band's rows; rowAt(r, scratch) gives picture row r packed, in scratch or
// in memory of its own that stays valid until the next call. Each band is primed with the
// filtered rows before it (up to the window), which it filters again itself, so bands do not wait
// for each other.
template <class RowAt>
void DeflateBand(RowAt rowAt, std::size_t rowBytes, std::size_t bytesPerPixel, unsigned filters, int level, bool last,
                 Band& band) {
    const std::size_t filteredRowBytes = rowBytes + 1;
    // Rows before the band whose filtered bytes prime the window, plus the row above the first.
    const int primingRows = PrimingRows(band.first, rowBytes);
    const int firstFiltered = band.first - primingRows;
    const int filteredRows = band.end - firstFiltered;

    std::vector<std::uint8_t> packed(2 * rowBytes, 0);
    std::vector<std::uint8_t> scratch(filteredRowBytes);
    std::vector<std::uint8_t> filtered(std::size_t(filteredRows) * filteredRowBytes);
    std::uint8_t* spare[2] = {packed.data(), packed.data() + rowBytes};
    // Zeros above the first row; each row is packed into the scratch row its previous one is not in.
    const std::uint8_t* previous = firstFiltered > 0 ? rowAt(firstFiltered - 1, spare[0]) : spare[0];
    int slot = 1;
    for (int r = firstFiltered; r < band.end; ++r, slot ^= 1) {
        const std::uint8_t* current = rowAt(r, spare[slot]);
        FilterRow(current, previous, rowBytes, bytesPerPixel, filters,
                  filtered.data() + std::size_t(r - firstFiltered) * filteredRowBytes, scratch.data());
        previous = current;
    }

    const std::size_t primingBytes = std::size_t(primingRows) * filteredRowBytes;
    const std::uint8_t* data = filtered.data() + primingBytes;
    band.bytes = filtered.size() - primingBytes;
    band.adler = adler32(adler32(0, nullptr, 0), data, uInt(band.bytes));

    ZStream stream(level);
    if (primingBytes > 0) {
        const std::size_t dictionary = std::min(primingBytes, kWindowBytes);
        if (deflateSetDictionary(stream.get(), data - dictionary, uInt(dictionary)) != Z_OK)
            throw std::runtime_error("zlib refused the window of the band before");
    }
    // Room for the worst case and the flush's empty stored block.
    band.deflated.resize(deflateBound(stream.get(), uLong(band.bytes)) + 16);
    stream->next_in = const_cast<Bytef*>(data);
    stream->avail_in = uInt(band.bytes);
    stream->next_out = band.deflated.data();
    stream->avail_out = uInt(band.deflated.size());
    const int result = deflate(stream.get(), last ? Z_FINISH : Z_FULL_FLUSH);
    if (result != (last ? Z_STREAM_END : Z_OK) || stream->avail_in != 0)
        throw std::runtime_error("zlib could not deflate a band of rows");
    band.deflated.resize(band.deflated.size() - stream->avail_out);
}

void DeflateBand(const DeflateRows& image, int level, bool last, Band& band) {
    DeflateBand(
        [&image](int r, std::uint8_t* scratch) {
            image.pack(image.rows[std::size_t(r)], image.width, scratch);
            return static_cast<const std::uint8_t*>(scratch);
        },
        image.rowBytes, image.bytesPerPixel, FiltersFor(image.width, int(image.rows.size())), level, last, band);
}

std::uint8_t LevelFlags(int level) {
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned header = (unsigned(kCompressionMethodAndWindow) << 8) | unsigned(flevel << 6);
    return std::uint8_t((flevel << 6) | (31 - header % 31));
}

// The Adler-32 as the stream ends with it, most significant byte first.
std::array<std::uint8_t, 4> AdlerBytes(uLong adler) {
    return {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8), std::uint8_t(adler)};
}

// The settings' threads for an image of bands bands: one a processor when not given, at most one
// a band.
int ThreadsFor(const DeflateSettings& settings, int bands) {
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = settings.threads > 0 ? settings.threads : processors;
    return std::min({wanted, kMaxDeflateThreads, bands});
}

}  // namespace

int AutomaticBandRows(std::size_t rowBytes) {
    return int(std::max<std::size_t>(1, (kBandBytes + rowBytes) / (rowBytes + 1)));
}

unsigned FiltersFor(int width, int height) {
    unsigned filters = kTrySub | kTryUp | kTryAverage | kTryPaeth;
    if (height == 1) filters &= ~unsigned(kTryUp | kTryAverage | kTryPaeth);
    if (width == 1) filters &= ~unsigned(kTrySub | kTryAverage | kTryPaeth);
    return filters;
}

void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t rowBytes, std::size_t bpp,
               unsigned filters, std::uint8_t* out, std::uint8_t* scratch) {
    // As libpng does: None first, then Sub, Up, Average and Paeth, each kept only when its sum is
    // strictly smaller.
    std::size_t best = 0;
    for (std::size_t i = 0; i < rowBytes; ++i) best += Cost(row[i]);  // None
    std::uint8_t* chosen = nullptr;                                   // nullptr: None
    std::uint8_t* trial = scratch;
    std::uint8_t* spare = out;
    const auto consider = [&](std::size_t sum) {
        if (sum >= best) return;
        best = sum;
        chosen = trial;
        std::swap(trial, spare);
    };
    if (filters & kTrySub) consider(ApplyFilter<kSub>(row, previous, rowBytes, bpp, trial, best));
    if (filters & kTryUp) consider(ApplyFilter<kUp>(row, previous, rowBytes, bpp, trial, best));
    if (filters & kTryAverage) consider(ApplyFilter<kAverage>(row, previous, rowBytes, bpp, trial, best));
    if (filters & kTryPaeth) consider(ApplyFilter<kPaeth>(row, previous, rowBytes, bpp, trial, best));
    if (!chosen) {
        out[0] = kNone;
        std::memcpy(out + 1, row, rowBytes);
    } else if (chosen != out) {
        std::memcpy(out, chosen, rowBytes + 1);
    }
}

std::vector<std::uint8_t> DeflateImageData(const DeflateRows& image, const DeflateSettings& settings) {
    const int height = int(image.rows.size());
    const int bandRows = settings.bandRows > 0 ? settings.bandRows : AutomaticBandRows(image.rowBytes);
    std::vector<Band> bands;
    for (int first = 0; first < height; first += bandRows) {
        Band band;
        band.first = first;
        band.end = std::min(height, first + bandRows);
        bands.push_back(std::move(band));
    }
    if (bands.empty()) bands.push_back(Band());  // no rows: one empty, final block

    const int threads = ThreadsFor(settings, int(bands.size()));
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        try {
            for (std::size_t b = next++; b < bands.size(); b = next++)
                DeflateBand(image, settings.level, b + 1 == bands.size(), bands[b]);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = bands.size();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {  // no more threads: the ones there are do the work
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);

    std::size_t total = 2 + 4;
    for (const Band& band : bands) total += band.deflated.size();
    std::vector<std::uint8_t> stream;
    stream.reserve(total);
    const std::uint8_t header[2] = {kCompressionMethodAndWindow, LevelFlags(settings.level)};
    stream.insert(stream.end(), header, header + 2);
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& band : bands) {
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        adler = adler32_combine(adler, band.adler, z_off_t(band.bytes));
    }
    const std::array<std::uint8_t, 4> trailer = AdlerBytes(adler);
    stream.insert(stream.end(), trailer.begin(), trailer.end());
    return stream;
}

// A band of the stream with the packed rows it filters: from the row above its first priming row.
struct DeflateStream::State {
    struct StreamBand {
        Band band;
        int firstHeld = 0;
        std::vector<std::uint8_t> rows;
        bool done = false;
    };

    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
    std::size_t bytesPerPixel = 0;
    unsigned filters = 0;
    int level = 6;
    int bandRows = 1;
    std::size_t maxInFlight = 1;
    Sink sink;

    int nextRow = 0;
    std::unique_ptr<StreamBand> filling;
    std::vector<std::uint8_t> tail;  // the last rows of the band before, which the next one filters first
    int tailFirst = 0;
    std::deque<std::unique_ptr<StreamBand>> inFlight;  // in the stream's order
    uLong adler = adler32(0, nullptr, 0);

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<StreamBand*> queue;
    bool stopping = false;
    std::exception_ptr failure;
    std::vector<std::thread> workers;

    void Deflate(StreamBand& b) const {
        const std::uint8_t* rows = b.rows.data();
        const int firstHeld = b.firstHeld;
        const std::size_t bytes = rowBytes;
        DeflateBand(
            [rows, firstHeld, bytes](int r, std::uint8_t*) { return rows + std::size_t(r - firstHeld) * bytes; },
            rowBytes, bytesPerPixel, filters, level, b.band.end == height, b.band);
    }

    void Work() {
        for (;;) {
            StreamBand* b = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                b = queue.front();
                queue.pop_front();
            }
            std::exception_ptr failed;
            try {
                Deflate(*b);
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (failed && !failure) failure = failed;
            b->done = true;
            changed.notify_all();
        }
    }

    void Emit(StreamBand& b) {
        sink(b.band.deflated.data(), b.band.deflated.size());
        adler = adler32_combine(adler, b.band.adler, z_off_t(b.band.bytes));
    }

    // Emits the bands at the front that are done; with wait, first waits until the front one is.
    void EmitDone(bool wait) {
        while (!inFlight.empty()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (wait) changed.wait(lock, [this] { return failure || inFlight.front()->done; });
                if (failure) std::rethrow_exception(failure);
                if (!inFlight.front()->done) return;
            }
            Emit(*inFlight.front());
            inFlight.pop_front();
            wait = false;
        }
    }

    void Start() {
        filling = std::make_unique<StreamBand>();
        filling->band.first = nextRow;
        filling->band.end = std::min(height, nextRow + bandRows);
        filling->firstHeld = std::max(0, nextRow - PrimingRows(nextRow, rowBytes) - 1);
        filling->rows.reserve(std::size_t(filling->band.end - filling->firstHeld) * rowBytes);
        const std::size_t skipped = std::size_t(filling->firstHeld - tailFirst) * rowBytes;
        filling->rows.assign(tail.begin() + std::ptrdiff_t(std::min(skipped, tail.size())), tail.end());
    }

    void Submit() {
        StreamBand& b = *filling;
        if (b.band.end < height) {
            // What the next band filters before its own rows.
            const int next = b.band.end;
            tailFirst = std::max(b.firstHeld, next - PrimingRows(next, rowBytes) - 1);
            tail.assign(b.rows.begin() + std::ptrdiff_t(std::size_t(tailFirst - b.firstHeld) * rowBytes), b.rows.end());
        }
        if (workers.empty()) {
            Deflate(b);
            Emit(b);
            filling.reset();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(&b);
        }
        changed.notify_one();
        inFlight.push_back(std::move(filling));
        EmitDone(false);
        while (inFlight.size() >= maxInFlight) EmitDone(true);
    }
};

DeflateStream::DeflateStream(int width, int height, std::size_t rowBytes, std::size_t bytesPerPixel,
                             const DeflateSettings& settings, Sink sink)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.width = width;
    s.height = std::max(0, height);
    s.rowBytes = rowBytes;
    s.bytesPerPixel = bytesPerPixel;
    s.filters = FiltersFor(width, s.height);
    s.level = settings.level;
    s.bandRows = settings.bandRows > 0 ? settings.bandRows : AutomaticBandRows(rowBytes);
    s.sink = std::move(sink);
    const int bands = std::max(1, (s.height + s.bandRows - 1) / s.bandRows);
    const int threads = ThreadsFor(settings, bands);
    s.maxInFlight = std::size_t(2 * threads);
    if (threads > 1) {
        try {
            for (int t = 0; t < threads; ++t) s.workers.emplace_back([&s] { s.Work(); });
        } catch (const std::system_error&) {  // no more threads: the ones there are do the work
        }
    }
    const std::uint8_t header[2] = {kCompressionMethodAndWindow, LevelFlags(settings.level)};
    s.sink(header, sizeof header);
}

DeflateStream::~DeflateStream() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    for (std::thread& worker : state_->workers) worker.join();
}

void DeflateStream::AddRow(const std::uint8_t* packed) {
    State& s = *state_;
    if (s.nextRow >= s.height) throw std::logic_error("more rows than the image has");
    if (!s.filling) s.Start();
    s.filling->rows.insert(s.filling->rows.end(), packed, packed + s.rowBytes);
    if (++s.nextRow == s.filling->band.end) s.Submit();
}

void DeflateStream::Finish() {
    State& s = *state_;
    if (s.nextRow != s.height) throw std::logic_error("fewer rows than the image has");
    if (s.height == 0) {  // no rows: one empty, final block
        s.filling = std::make_unique<State::StreamBand>();
        s.Submit();
    }
    while (!s.inFlight.empty()) s.EmitDone(true);
    const std::array<std::uint8_t, 4> trailer = AdlerBytes(s.adler);
    s.sink(trailer.data(), trailer.size());
}

}  // namespace VF::png
