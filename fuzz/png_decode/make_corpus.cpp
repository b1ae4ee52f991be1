// SPDX-License-Identifier: BSD-3-Clause
// Writes the seed corpus of the png_decode fuzz target into the folder given.
#include <cstdio>
#include <fstream>
#include <string>

#include "support/png_test_files.h"

using namespace pngtest;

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
    for (const auto& layout : layouts) {
        Image image = Ramp(7, 5, layout.colorType, layout.bitDepth);
        save(layout.name, WritePNG(image));
        image.interlaced = true;
        save(std::string(layout.name) + "_adam7", WritePNG(image));
    }

    Image palette = Ramp(6, 6, kPalette, 4);
    palette.paletteAlpha = {0, 80, 160};
    save("palette4_trns", WritePNG(palette));
    Image grey = Ramp(6, 6, kGrey, 8);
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
    wide.pixelsPerUnit = {{2834, 5670}};
    save("rgba8_phys_2to1", WritePNG(wide));

    Image text = Ramp(4, 4, kRGB, 8);
    text.compressedTexts = {{"Creator", "png_decode corpus"}, {"Comment", std::string(300, 'c')}};
    save("rgb8_ztxt", WritePNG(text));

    // Hostile shapes: a header far above the pixel bound, and a profile claiming 2 GiB.
    const Bytes tiny = WritePNG(Ramp(1, 1, kRGBA, 8));
    Bytes header = BigEndian(60000);
    for (std::uint8_t b : BigEndian(60000)) header.push_back(b);
    header.insert(header.end(), {8, kRGBA, 0, 0, 0});
    save("bomb_header", ReplaceChunk(tiny, "IHDR", MakeChunk("IHDR", header)));
    Bytes claim = LinearSRGBProfile();
    const Bytes huge = BigEndian(0x7FFFFFFC);
    std::copy(huge.begin(), huge.end(), claim.begin());
    Bytes iccp = {'x', 0, 0};
    for (std::uint8_t b : Deflate(claim)) iccp.push_back(b);
    save("iccp_2gib_claim", InsertBefore(WritePNG(Ramp(3, 3, kRGB, 8)), "IDAT", MakeChunk("iCCP", iccp)));

    // The other text chunks, which GetPNGText reads: tEXt, and iTXt plain and compressed.
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    const auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Bytes plainText = MakeChunk("tEXt", join(bytes(std::string("Creator") + '\0'), bytes("Caf\xE9")));
    const Bytes international =
        MakeChunk("iTXt", join(bytes(std::string("Creator\0\0\0en\0Urheber\0", 21)), bytes("\xE6\x97\xA5")));
    const Bytes packed =
        MakeChunk("iTXt", join(bytes(std::string("Creator\0\1\0\0\0", 12)), Deflate(bytes("packed text"))));
    save("rgb8_text_itxt", InsertBefore(InsertBefore(InsertBefore(WritePNG(Ramp(4, 4, kRGB, 8)), "IDAT", plainText),
                                                     "IDAT", international),
                                        "IDAT", packed));

    std::printf("wrote %d files to %s\n", written, folder.c_str());
    return 0;
}
