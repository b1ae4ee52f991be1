// SPDX-License-Identifier: BSD-3-Clause
// Files from anywhere: not PNGs, truncated, damaged, or built to exhaust memory. Each gives an empty
// frame, or VF::PNGException where the chunks before the image data cannot be read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "png_frames.h"

namespace {

using namespace pngtest;

enum class Outcome { kFrame, kEmpty, kThrows };

const char* Describe(Outcome outcome) {
    switch (outcome) {
        case Outcome::kFrame:
            return "a frame";
        case Outcome::kEmpty:
            return "an empty frame";
        case Outcome::kThrows:
            return "VF::PNGException";
    }
    return "?";
}

Outcome DecodeOutcome(const std::shared_ptr<const zel::RecycledMemory>& input) {
    try {
        return VF::DecompressPNG(input).empty() ? Outcome::kEmpty : Outcome::kFrame;
    } catch (const VF::PNGException& e) {
        EXPECT_STREQ(e.what(), "libpng had an error.");
        EXPECT_EQ(e.GetCode(), 0xF865001Eu);
        return Outcome::kThrows;
    }
}
Outcome DecodeOutcome(const Bytes& png) { return DecodeOutcome(ToMemory(png)); }

Bytes Header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType) {
    return MakeChunk("IHDR", Concat({BigEndian(width), BigEndian(height), {depth, colorType, 0, 0, 0}}));
}

TEST(PNGException, IsTheCoreLibrarysExceptionWithItsMessageAndCode) {
    try {
        throw VF::PNGException();
    } catch (const zel::zel_exception& e) {
        EXPECT_EQ(e.GetMessage(), "libpng had an error.");
        EXPECT_EQ(e.GetCode(), VF::kPNGExceptionCode);
    }
    EXPECT_THROW(throw VF::PNGException(), std::runtime_error);
}

const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

TEST(DecodeNotAPNG, GivesAnEmptyFrameWithoutReadingOn) {
    const Bytes valid = WritePNG(Ramp(4, 4, kRGB, 8));
    Bytes wrongSignature = valid;
    wrongSignature[1] = 'Q';
    const struct Case {
        const char* name;
        std::shared_ptr<const zel::RecycledMemory> input;
    } cases[] = {
        {"no memory", nullptr},
        {"no data", zel::RecycledMemory::Create(0)},
        {"seven bytes", ToMemory(Bytes(kSignature.begin(), kSignature.begin() + 7))},
        // Exactly the signature, in a block of exactly 8 bytes: a read past it is out of bounds.
        {"the signature alone", ToMemory(kSignature)},
        {"another format", ToMemory({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1})},
        {"a damaged signature", ToMemory(wrongSignature)},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeOutcome(c.input), Outcome::kEmpty) << c.name;
}

// Up to the first image data the header cannot be trusted, and the exception says so; a file
// that ends later has lost image data, and gives no frame.
TEST(DecodeTruncated, AtEveryChunkBoundaryAndAroundIt) {
    Image image = Ramp(64, 64, kPalette, 8);
    image.paletteAlpha = {0, 64, 128};
    image.pixelsPerUnit = {{10, 11}};
    image.compressedTexts = {{"Comment", "after the palette"}};
    const Bytes png = WritePNG(image);
    const std::vector<Chunk> chunks = ListChunks(png);
    const std::optional<Chunk> firstData = FindChunk(chunks, "IDAT");
    ASSERT_TRUE(firstData);
    ASSERT_EQ(chunks.back().type, "IEND");
    ASSERT_EQ(DecodeOutcome(png), Outcome::kFrame);

    std::vector<std::size_t> cuts;
    for (const Chunk& chunk : chunks) {
        for (std::size_t at : {chunk.offset, chunk.offset + 1, chunk.offset + 4, chunk.offset + 8,
                               chunk.offset + 8 + chunk.length / 2, chunk.end() - 4, chunk.end() - 1}) {
            cuts.push_back(at);
        }
    }
    for (const std::size_t cut : cuts) {
        if (cut >= png.size()) continue;
        // libpng reads the first image-data chunk's length and type before it hands the header over.
        const Outcome expected = cut <= 8                      ? Outcome::kEmpty
                                 : cut < firstData->offset + 8 ? Outcome::kThrows
                                                               : Outcome::kEmpty;
        const Outcome outcome = DecodeOutcome(Bytes(png.begin(), png.begin() + std::ptrdiff_t(cut)));
        EXPECT_EQ(outcome, expected) << "cut at " << cut << " of " << png.size() << ": " << Describe(outcome);
    }
}

Bytes WithByteFlipped(Bytes png, const std::string& type, std::size_t offsetInChunk) {
    const std::optional<Chunk> chunk = FindChunk(ListChunks(png), type);
    if (!chunk) throw std::runtime_error("no " + type);
    png[chunk->offset + offsetInChunk] ^= 0x40;
    return png;
}

TEST(DecodeDamaged, GivesTheOutcomeOfWhereTheDamageIs) {
    const Bytes rgb = WritePNG(Ramp(9, 7, kRGB, 8));
    const Chunk idat = *FindChunk(ListChunks(rgb), "IDAT");
    const Bytes idatData = ChunkData(rgb, idat);
    Image palette = Ramp(5, 5, kPalette, 4);
    palette.samples.assign(25, 1);
    palette.samples[12] = 7;
    // Index 7 is past the end of a two-entry palette.
    const Bytes palettePNG = ReplaceChunk(WritePNG(palette), "PLTE", MakeChunk("PLTE", {1, 2, 3, 4, 5, 6}));

    const struct Case {
        const char* name;
        Bytes png;
        Outcome expected;
    } cases[] = {
        {"header checksum", WithByteFlipped(rgb, "IHDR", 12), Outcome::kThrows},
        {"bit depth 3", ReplaceChunk(rgb, "IHDR", Header(9, 7, 3, kRGB)), Outcome::kThrows},
        {"zero width", ReplaceChunk(rgb, "IHDR", Header(0, 7, 8, kRGB)), Outcome::kThrows},
        {"palette type without a palette", ReplaceChunk(rgb, "IHDR", Header(9, 7, 8, kPalette)), Outcome::kThrows},
        {"unknown critical chunk", InsertBefore(rgb, "IDAT", MakeChunk("CRIT", {1, 2, 3})), Outcome::kThrows},
        {"end before the image", InsertBefore(rgb, "IDAT", MakeChunk("IEND", {})), Outcome::kThrows},
        {"image data checksum", WithByteFlipped(rgb, "IDAT", 8 + idat.length), Outcome::kEmpty},
        {"image data not deflate", ReplaceChunk(rgb, "IDAT", MakeChunk("IDAT", Bytes(idat.length, 0x5A))),
         Outcome::kEmpty},
        {"image data cut short",
         ReplaceChunk(rgb, "IDAT", MakeChunk("IDAT", Bytes(idatData.begin(), idatData.begin() + idat.length / 2))),
         Outcome::kEmpty},
        {"no image data", ReplaceChunk(rgb, "IDAT", {}), Outcome::kThrows},
        // Damage in chunks that are not needed for the image is passed over, and so is image data
        // after the end of the image.
        {"too much image data", InsertBefore(rgb, "IEND", MakeChunk("IDAT", Deflate(Bytes(4096, 1)))), Outcome::kFrame},
        {"pHYs checksum",
         WithByteFlipped(InsertBefore(rgb, "IDAT", MakeChunk("pHYs", {0, 0, 0, 1, 0, 0, 0, 2, 0})), "pHYs", 10),
         Outcome::kFrame},
        {"text checksum", WithByteFlipped(InsertBefore(rgb, "IDAT", MakeChunk("tEXt", {'a', 0, 'b'})), "tEXt", 9),
         Outcome::kFrame},
        {"palette index past the palette", palettePNG, Outcome::kFrame},
    };
    for (const Case& c : cases) {
        const Outcome outcome = DecodeOutcome(c.png);
        EXPECT_EQ(outcome, c.expected) << c.name << ": " << Describe(outcome);
    }
}

class ScopedPixelBound {
public:
    explicit ScopedPixelBound(std::uint64_t pixels) : previous_(VF::SetMaxDecodedPNGPixels(pixels)) {}
    ~ScopedPixelBound() { VF::SetMaxDecodedPNGPixels(previous_); }

private:
    std::uint64_t previous_;
};

// A header of 60000 x 60000 in a few hundred bytes would have the frame library allocate
// 14.4 GB before a single row is read.
TEST(DecodeBounds, AFrameAboveThePixelBoundIsRefusedBeforeItIsAllocated) {
    const Bytes tiny = WritePNG(Ramp(1, 1, kRGBA, 8));
    const Bytes bomb = ReplaceChunk(tiny, "IHDR", Header(60000, 60000, 8, kRGBA));
    EXPECT_EQ(DecodeOutcome(bomb), Outcome::kEmpty);

    const Bytes thirty = WritePNG(Ramp(6, 5, kRGB, 8));
    const Bytes thirtySix = WritePNG(Ramp(6, 6, kRGB, 8));
    {
        ScopedPixelBound bound(30);
        EXPECT_EQ(VF::GetMaxDecodedPNGPixels(), 30u);
        EXPECT_EQ(DecodeOutcome(thirty), Outcome::kFrame);
        EXPECT_EQ(DecodeOutcome(thirtySix), Outcome::kEmpty);
    }
    {
        ScopedPixelBound bound(0);
        EXPECT_EQ(DecodeOutcome(thirty), Outcome::kEmpty);
    }
    EXPECT_EQ(DecodeOutcome(thirtySix), Outcome::kFrame);
}

Bytes ICCChunk(const Bytes& profile) { return MakeChunk("iCCP", Concat({{'p', 0, 0}, Deflate(profile)})); }

// The profile with its header's length field (ICC.1:2010 7.2.2) set to size.
Bytes ClaimingSize(Bytes profile, std::uint32_t size) {
    const Bytes length = BigEndian(size);
    std::copy(length.begin(), length.end(), profile.begin());
    return profile;
}

// A real profile padded to this many bytes, its header saying so.
Bytes PaddedProfile(std::uint32_t size) {
    Bytes profile = LinearSRGBProfile();
    profile.resize(size);
    return ClaimingSize(std::move(profile), size);
}

TEST(DecodeBounds, AnEmbeddedProfileAboveTheChunkBoundIsDropped) {
    const Bytes rgb = WritePNG(Ramp(3, 3, kRGB, 8));
    const struct Case {
        const char* name;
        Bytes chunk;
        bool kept;
    } cases[] = {
        {"as built", ICCChunk(LinearSRGBProfile()), true},
        {"four megabytes", ICCChunk(PaddedProfile(4u << 20)), true},
        {"at the bound", ICCChunk(PaddedProfile(std::uint32_t(VF::kMaxPNGChunkBytes))), true},
        {"past the bound", ICCChunk(PaddedProfile(std::uint32_t(VF::kMaxPNGChunkBytes + 4))), false},
        // The header claims 2 GiB; the few hundred bytes of a real profile follow it.
        {"a 2 GiB claim", ICCChunk(ClaimingSize(LinearSRGBProfile(), 0x7FFFFFFC)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = Decode(InsertBefore(rgb, "IDAT", c.chunk));
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame->GetColorSpace().IsICC(), c.kept);
    }
}

// libpng passes over an ancillary chunk longer than the bound, so the image still decodes.
TEST(DecodeBounds, AnAncillaryChunkLongerThanTheBoundIsPassedOver) {
    Bytes text(VF::kMaxPNGChunkBytes + 1, 'x');
    text[7] = 0;  // keyword "xxxxxxx"
    EXPECT_EQ(DecodeOutcome(InsertBefore(WritePNG(Ramp(3, 3, kRGB, 8)), "IDAT", MakeChunk("tEXt", text))),
              Outcome::kFrame);
}

// The process's peak address space (VmPeak) or peak resident memory (ru_maxrss), in KiB.
long PeakKiB(bool addressSpace) {
    if (!addressSpace) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmPeak: %ld kB", &peak) == 1) break;
    std::fclose(status);
    return peak;
}

// Peak memory in KiB that work adds (address space, or resident memory), measured in a child
// process so that nothing the other tests did counts; -1 when work answers false in the child.
long PeakGrowthKiBOf(const std::function<bool()>& work, bool addressSpace = false) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -2;
    const pid_t child = fork();
    if (child == 0) {
        const long before = PeakKiB(addressSpace);
        const bool done = work();
        const long after = PeakKiB(addressSpace);
        const long growth = done && before >= 0 && after >= 0 ? after - before : -1;
        (void)!write(pipeEnds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(pipeEnds[1]);
    long growth = -2;
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -2;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

// The same for decoding: -1 when the child decoded no frame.
long PeakGrowthKiB(const Bytes& png) {
    return PeakGrowthKiBOf([&png] { return !Decode(png).empty(); });
}

// Each compressed text chunk below the chunk bound would be unpacked and kept: sixteen of 24 MiB
// in a file of under half a megabyte hold 384 MiB.
TEST(DecodeBounds, TextChunksAreNeitherUnpackedNorKept) {
    const Bytes text = Concat({{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0}, Deflate(Bytes(24u << 20, 'z'))});
    Bytes png = WritePNG(Ramp(2, 2, kRGB, 8));
    for (int i = 0; i < 16; ++i) png = InsertBefore(png, "IDAT", MakeChunk("zTXt", text));
    ASSERT_LT(png.size(), 512u * 1024);
    const long growth = PeakGrowthKiB(png);
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 64 * 1024);
}

// A call's own bound refuses a larger frame before it is allocated, and the report names the size
// the header declares; the process-wide bound still holds beside it.
TEST(DecodeBounds, ACallsOwnBoundIsReportedWithTheDeclaredSize) {
    const auto thirty = ToMemory(WritePNG(Ramp(6, 5, kRGB, 8)));
    struct Case {
        std::uint64_t callBound, processBound;
        bool decodes;
    } cases[] = {{29, VF::kDefaultMaxDecodedPNGPixels, false},
                 {30, VF::kDefaultMaxDecodedPNGPixels, true},
                 {0, VF::kDefaultMaxDecodedPNGPixels, true},
                 {100, 29, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.callBound) + " " + std::to_string(c.processBound));
        ScopedPixelBound bound(c.processBound);
        VF::PNGDecodeOptions options;
        options.maxPixels = c.callBound;
        VF::PNGDecodeReport report;
        EXPECT_EQ(!VF::DecompressPNG(thirty, options, &report).empty(), c.decodes);
        EXPECT_EQ(report.tooLarge, !c.decodes);
        EXPECT_FALSE(report.dataTooShort);
        EXPECT_EQ(report.width, 6u);
        EXPECT_EQ(report.height, 5u);
    }
}

// A header of 16384 x 16384 (1 GiB of 8-bit BGRA, within the process bound) followed by the image
// data of one pixel: the bytes left cannot unpack to such an image (deflate gives at most 1032
// bytes a byte), so the frame is refused before it is allocated. It had cost a gigabyte resident.
TEST(DecodeBounds, TruncatedDataOfALargeHeaderCostsNothingNearItsSize) {
    const Bytes tiny = WritePNG(Ramp(1, 1, kRGBA, 8));
    const Bytes truncated = ReplaceChunk(tiny, "IHDR", Header(16384, 16384, 8, kRGBA));
    ASSERT_LT(truncated.size(), 200u);
    // Not even address space (a frame allocated and never touched costs no resident memory),
    // measured first: frame memory let go is kept for the next frame.
    const long growth = PeakGrowthKiBOf(
        [&truncated] {
            return Decode(truncated).empty() && VF::DecompressPNG(ToMemory(truncated), VF::PNGDecodeOptions()).empty();
        },
        true);
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 64 * 1024);
    VF::PNGDecodeReport report;
    EXPECT_TRUE(VF::DecompressPNG(ToMemory(truncated), VF::PNGDecodeOptions(), &report).empty());
    EXPECT_TRUE(report.dataTooShort);
    EXPECT_FALSE(report.tooLarge);
    EXPECT_EQ(DecodeOutcome(truncated), Outcome::kEmpty);
}

// Files at the largest ratio deflate reaches still decode: a black 2048 x 2048 RGBA image at the
// best level unpacks about 1030 bytes from each byte.
TEST(DecodeBounds, MostCompressedImagesStillDecode) {
    Image black;
    black.width = black.height = 2048;
    black.colorType = kRGBA;
    black.samples.assign(std::size_t(2048) * 2048 * 4, 0);
    const Bytes png = WritePNG(black);
    ASSERT_LT(png.size(), 2048u * 2048 * 4 / 1000);
    EXPECT_EQ(DecodeOutcome(png), Outcome::kFrame);
}

}  // namespace
