// SPDX-License-Identifier: BSD-3-Clause
// Writes the seed corpus of the png_decode fuzz target into the folder given.
#include <cstdio>
#include <fstream>
#include <string>

#include "support/png_test_files.h"

using namespace pngtest;

// Small ramp images are turned into PNG bytes in memory, and the save lambda writes and counts
// each one. Plain layouts come first, then images with optional fields set, which the PNG writer
// encodes itself. Shapes it would not give, such as false sizes and damaged or oddly ordered
// chunks, are made by replacing a chunk of a finished file or inserting chunks before its IDAT.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0;
    const auto save = [&](const std::string& name, const Bytes& png) {
        std::ofstream(folder + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ++written;
    };

    // These are the fifteen pairs of colour type and bit depth that PNG allows.
    const struct {
        const char* name;
        int colorType, bitDepth;
    } layouts[] = {{"grey1", kGrey, 1},
                   {"grey2", kGrey, 2},
                   {"grey4", kGrey, 4},
                   {"grey8", kGrey, 8},
                   {"grey16", kGrey, 16},
                   {"greyalpha8", kGreyAlpha, 8},
                   {"greyalpha16", kGreyAlpha, 16},
                   {"rgb8", kRGB, 8},
                   {"rgb16", kRGB, 16},
                   {"rgba8", kRGBA, 8},
                   {"rgba16", kRGBA, 16},
                   {"palette1", kPalette, 1},
                   {"palette2", kPalette, 2},
                   {"palette4", kPalette, 4},
                   {"palette8", kPalette, 8}};
    // At 7 pixels wide, rows of 1, 2 or 4 bits end inside a byte, and 7 x 5 is large enough for
    // all seven Adam7 passes to hold pixels.
    for (const auto& layout : layouts) {
        Image image = Ramp(7, 5, layout.colorType, layout.bitDepth);
        save(layout.name, WritePNG(image));
        image.interlaced = true;
        save(std::string(layout.name) + "_adam7", WritePNG(image));
    }

    Image palette = Ramp(6, 6, kPalette, 4);
    // Only the first three palette entries get an alpha; PNG treats entries past the end of the
    // list as opaque.
    palette.paletteAlpha = {0, 80, 160};
    save("palette4_trns", WritePNG(palette));
    Image grey = Ramp(6, 6, kGrey, 8);
    // The key is the first pixel's own sample, so at least one pixel matches it.
    grey.transparentColor = {{grey.samples[0], 0, 0}};
    save("grey8_trns", WritePNG(grey));
    Image rgb = Ramp(6, 6, kRGB, 16);
    rgb.transparentColor = {{rgb.samples[0], rgb.samples[1], rgb.samples[2]}};
    save("rgb16_trns", WritePNG(rgb));

    Image profiled = Ramp(8, 8, kRGB, 8);
    profiled.iccName = "linear sRGB";
    profiled.iccProfile = LinearSRGBProfile();
    save("rgb8_iccp", WritePNG(profiled));

    Image wide = Ramp(8, 4, kRGBA, 8);
    wide.pixelsPerUnit = {{10, 11}};
    save("rgba8_phys", WritePNG(wide));
    // 5670 / 2834 is about 2.0007, so the ratio is close to 2:1 without being exact.
    wide.pixelsPerUnit = {{2834, 5670}};
    save("rgba8_phys_2to1", WritePNG(wide));

    Image text = Ramp(4, 4, kRGB, 8);
    text.compressedTexts = {{"Creator", "png_decode corpus"}, {"Comment", std::string(300, 'c')}};
    save("rgb8_ztxt", WritePNG(text));

    // Hostile shapes: a header far above the pixel bound, and a profile claiming 2 GiB.
    const Bytes tiny = WritePNG(Ramp(1, 1, kRGBA, 8));
    // An IHDR body is 13 bytes: width, height, then depth, colour type, compression, filter and
    // interlace. This one announces 3.6 billion pixels over the image data of a single one.
    Bytes header = BigEndian(60000);
    for (std::uint8_t b : BigEndian(60000)) header.push_back(b);
    header.insert(header.end(), {8, kRGBA, 0, 0, 0});
    save("bomb_header", ReplaceChunk(tiny, "IHDR", MakeChunk("IHDR", header)));
    Bytes claim = LinearSRGBProfile();
    // The first four bytes of an ICC profile hold its size, big-endian; the rest of the profile
    // stays as it was.
    const Bytes huge = BigEndian(0x7FFFFFFC);
    std::copy(huge.begin(), huge.end(), claim.begin());
    // The profile name "x", its terminating zero and compression method 0 come before the deflated
    // profile.
    Bytes iccp = {'x', 0, 0};
    for (std::uint8_t b : Deflate(claim)) iccp.push_back(b);
    save("iccp_2gib_claim", InsertBefore(WritePNG(Ramp(3, 3, kRGB, 8)), "IDAT", MakeChunk("iCCP", iccp)));

    // The other text chunks, which GetPNGText reads: tEXt, and iTXt plain and compressed.
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    const auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The byte E9 is é in Latin-1, the encoding of tEXt, and is not valid UTF-8 on its own.
    const Bytes plainText = MakeChunk("tEXt", join(bytes(std::string("Creator") + '\0'), bytes("Caf\xE9")));
    const Bytes international =
        MakeChunk("iTXt", join(bytes(std::string("Creator\0\0\0en\0Urheber\0", 21)), bytes("\xE6\x97\xA5")));
    const Bytes packed =
        MakeChunk("iTXt", join(bytes(std::string("Creator\0\1\0\0\0", 12)), Deflate(bytes("packed text"))));
    save("rgb8_text_itxt", InsertBefore(InsertBefore(InsertBefore(WritePNG(Ramp(4, 4, kRGB, 8)), "IDAT", plainText),
                                                     "IDAT", international),
                                        "IDAT", packed));

    // The colour chunks, good and damaged, in the order of precedence and out of it.
    const Bytes base = WritePNG(Ramp(4, 3, kRGB, 16));
    const Bytes cicp = MakeChunk("cICP", {9, 16, 0, 1});
    // Chromaticities are 16-bit steps of 0.00002, so 0x8A48 is 35400, or 0.708. Luminances are
    // steps of 0.0001 cd/m²: 1000 at most and 0.0001 at least. That makes 24 bytes.
    const Bytes display = MakeChunk(
        "mDCV",
        Concat({{0x8A, 0x48, 0x39, 0x08, 0x21, 0x34, 0x9B, 0xAA, 0x19, 0x96, 0x08, 0xFC, 0x3D, 0x13, 0x40, 0x42},
                BigEndian(10000000),
                BigEndian(1)}));
    const Bytes level = MakeChunk("cLLI", Concat({BigEndian(10000000), BigEndian(4000000)}));
    Bytes chromaticities;
    // Values are scaled by 100000, white point first, then red, green and blue: 31270 is 0.3127.
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        chromaticities = Concat({chromaticities, BigEndian(v)});
    // Wrong lengths are one byte off: a cICP of 3 instead of 4, an mDCV of 25 instead of 24, a
    // cLLI of 7 instead of 8. The last row puts cICP behind the chunks it outranks.
    const struct {
        const char* name;
        std::vector<Bytes> chunks;
    } tagged[] = {
        {"rgb16_cicp_hdr", {cicp, display, level}},
        {"rgb16_cicp_short", {MakeChunk("cICP", {9, 16, 0}), MakeChunk("sRGB", {0})}},
        {"rgb16_cicp_unknown", {MakeChunk("cICP", {99, 200, 0, 1})}},
        {"rgb16_cicp_yuv", {MakeChunk("cICP", {9, 16, 9, 0})}},
        {"rgb16_mdcv_long", {cicp, MakeChunk("mDCV", Bytes(25, 7)), MakeChunk("cLLI", Bytes(7, 1))}},
        {"rgb16_srgb", {MakeChunk("sRGB", {1})}},
        {"rgb16_gama_chrm", {MakeChunk("gAMA", BigEndian(45455)), MakeChunk("cHRM", chromaticities)}},
        {"rgb16_iccp_unusable", {MakeChunk("iCCP", Concat({Text("bad"), {0, 0}, Deflate(Text("not a profile"))}))}},
        {"rgb16_all",
         {MakeChunk("gAMA", BigEndian(100000)), MakeChunk("cHRM", chromaticities), MakeChunk("sRGB", {0}), cicp}},
    };
    for (const auto& file : tagged) {
        Bytes png = base;
        // Each chunk lands directly before IDAT, behind those inserted earlier, so the file keeps
        // the order of the list.
        for (const Bytes& chunk : file.chunks) png = InsertBefore(png, "IDAT", chunk);
        save(file.name, png);
    }

    std::printf("wrote %d files to %s\n", written, folder.c_str());
    return 0;
}
