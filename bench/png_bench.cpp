// SPDX-License-Identifier: BSD-3-Clause
// The PNG codec against plain libpng on a 1920x1080 8-bit RGBA picture, both directions, in one
// run: the codec's time over libpng's time for the same file and settings is what it adds (its
// copy into 8-bit A R G B, its frame, its memory sink). Target: at most 1.15.
//
// Plain libpng writes R G B A rows from a buffer and reads with the decoder's transforms, each
// into a buffer allocated once. Compare the medians of repetitions:
//   png_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "VF/PNG.h"
#include "bench_baseline.h"
#include "framelibrary.h"

namespace {

constexpr int kWidth = csc_bench::kBaselineWidth;
constexpr int kHeight = csc_bench::kBaselineHeight;

// Smooth gradients with a little texture, the way footage compresses, rather than noise.
std::uint8_t Sample(int x, int y, int channel) {
    // The multiplication wraps modulo 2^32, and the shift by 29 keeps the top three bits, so
    // texture lies between 0 and 7.
    const int texture = int((std::uint32_t(x * 2654435761u) ^ std::uint32_t(y * 40503u)) >> 29);
    switch (channel) {
        case 0:
            // The ramp is computed before the XOR, which flips its low three bits at most, so the
            // result stays within 0 to 255.
            return std::uint8_t(x * 255 / (kWidth - 1) ^ texture);
        case 1:
            // Near the bottom the sum can pass 255, and the cast wraps it: 255 + 3 gives 2.
            return std::uint8_t(y * 255 / (kHeight - 1) + texture);
        case 2:
            return std::uint8_t((x + y) / 12);
        default:
            // Alpha falls by 4 every 64 columns, from 255 at the left to 255 - 29 * 4 = 139 at
            // column 1919, so the picture is never fully opaque or transparent throughout.
            return std::uint8_t(255 - (x / 64) * 4);
    }
}

// The inputs of all four benchmarks, made from the same samples: rgba holds top-down rows for
// plain libpng, frame the same picture for the codec, and png the codec's file, which both
// decoders read.
struct Pictures {
    Pictures() {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
                for (int c = 0; c < 4; ++c) p[c] = Sample(x, y, c);
            }
        }
        VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, kWidth, kHeight, {1, 1}, zel::WorkingSpace::OR709(),
                             false, false);
        auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int y = 0; y < kHeight; ++y) {
            // Picture row 0 goes to the last row in memory. The step uses rowBytes, not kWidth *
            // 4, because the frame sets its own stride.
            std::uint8_t* line = base + std::ptrdiff_t(kHeight - 1 - y) * rowBytes;  // bottom-up
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
                line[4 * x] = p[2], line[4 * x + 1] = p[1], line[4 * x + 2] = p[0], line[4 * x + 3] = p[3];
            }
        }
        png = VF::CompressPNG(frame);
        if (!png) throw std::runtime_error("no encoding");
    }

    // This initializer runs before the constructor's body, which indexes into the vector and so
    // needs it at full size.
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4);
    zel::InterfaceRef<zel::IVideoFrame> frame;
    std::shared_ptr<zel::RecycledMemory> png;

    // Built on the first call, outside the timed loops, and never deleted, so the frame and the
    // file are not destroyed at exit.
    static Pictures& Instance() {
        static Pictures* pictures = new Pictures;
        return *pictures;
    }
};

// libpng requires that its error handler never return. Throwing here takes the place of its
// default longjmp, so the benchmarks set no jump point.
[[noreturn]] void Fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }
void Quiet(png_structp, png_const_charp) {}
// Passed explicitly because libpng, given a null flush function, may fall back on one that treats
// the I/O pointer as a FILE*.
void NoFlush(png_structp) {}

struct Buffer {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

// Never grows the vector: the caller must size bytes for the whole file beforehand, which also
// keeps reallocation out of the timing.
void WriteToBuffer(png_structp png, png_bytep data, std::size_t size) {
    auto& buffer = *static_cast<Buffer*>(png_get_io_ptr(png));
    std::memcpy(buffer.bytes.data() + buffer.position, data, size);
    buffer.position += size;
}

void ReadFromBuffer(png_structp png, png_bytep data, std::size_t size) {
    auto& buffer = *static_cast<Buffer*>(png_get_io_ptr(png));
    // position never exceeds the size, so the subtraction cannot wrap. png_error ends in Fail,
    // which throws, so the copy below is not reached.
    if (size > buffer.bytes.size() - buffer.position) png_error(png, "short");
    std::memcpy(data, buffer.bytes.data() + buffer.position, size);
    buffer.position += size;
}

void BM_EncodeCodec(benchmark::State& state) {
    Pictures& pictures = Pictures::Instance();
    for (auto _ : state) {
        std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(pictures.frame);
        benchmark::DoNotOptimize(png);
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_EncodeCodec)->Unit(benchmark::kMillisecond);

// Colour type 6, no interlace, default compression and filters, pHYs and a zTXt "Creator", as
// the codec writes.
void BM_EncodePlainLibpng(benchmark::State& state) {
    Pictures& pictures = Pictures::Instance();
    Buffer buffer;
    // Twice the raw picture, 2 * 1920 * 1080 * 4 = 16,588,800 bytes, leaves room for the file
    // without resizing.
    buffer.bytes.resize(pictures.rgba.size() * 2);
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[std::size_t(y)] = &pictures.rgba[std::size_t(y) * kWidth * 4];
    const std::string creator = zel::string::UTF16toStdString(zel::config::GetClientName());
    for (auto _ : state) {
        // Rewinds, so each iteration overwrites the previous file.
        buffer.position = 0;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &buffer, WriteToBuffer, NoFlush);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Stores only the row pointers. The pixels are read in png_write_png, so rows and rgba
        // must still be alive then.
        png_set_rows(png, info, rows.data());
        // With the unit unknown, 1 by 1 states only a square pixel aspect ratio.
        png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_zTXt;
        text.key = const_cast<png_charp>("Creator");
        text.text = const_cast<png_charp>(creator.c_str());
        text.text_length = creator.size();
        png_set_text(png, info, &text, 1);
        // Writes header, rows and end in one call from what info holds, so every png_set call has
        // to come before it.
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(buffer.bytes.data());
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_EncodePlainLibpng)->Unit(benchmark::kMillisecond);

void BM_DecodeCodec(benchmark::State& state) {
    Pictures& pictures = Pictures::Instance();
    const std::shared_ptr<const zel::RecycledMemory> png = pictures.png;
    for (auto _ : state) {
        zel::InterfaceRef<zel::IVideoFrame> frame = VF::DecompressPNG(png);
        benchmark::DoNotOptimize(frame);
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_DecodeCodec)->Unit(benchmark::kMillisecond);

// The decoder's transforms for an 8-bit RGBA file, into B G R A rows allocated once.
void BM_DecodePlainLibpng(benchmark::State& state) {
    Pictures& pictures = Pictures::Instance();
    Buffer buffer;
    buffer.bytes.assign(pictures.png->data(), pictures.png->data() + pictures.png->size());
    std::vector<std::uint8_t> bgra(pictures.rgba.size(), 0);
    std::vector<png_bytep> rows(kHeight);
    // File row 0 lands in the last row of bgra, giving the bottom-up order that the codec's frame
    // uses.
    for (int y = 0; y < kHeight; ++y) rows[std::size_t(y)] = &bgra[std::size_t(kHeight - 1 - y) * kWidth * 4];
    for (auto _ : state) {
        // Starts past the 8-byte PNG signature; png_set_sig_bytes below tells libpng that those
        // bytes are already consumed. The two values must agree.
        buffer.position = 8;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &buffer, ReadFromBuffer);
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_bgr(png);
        // Adds an alpha of 255 only where a file has none; an RGBA file keeps its own.
        png_set_filler(png, 255, PNG_FILLER_AFTER);
        // Has to follow the transform calls and precede the first row, since it fixes the output
        // row layout: here 1920 * 4 = 7680 bytes, as the rows of bgra provide.
        png_read_update_info(png, info);
        png_read_rows(png, rows.data(), nullptr, kHeight);
        png_read_end(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(bgra.data());
    }
    csc_bench::ReportPixels(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_DecodePlainLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
