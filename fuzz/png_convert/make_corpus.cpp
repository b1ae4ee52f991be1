// SPDX-License-Identifier: BSD-3-Clause
// Writes the seed corpus of the png_convert fuzz target into the folder given: files with embedded
// profiles (matrix-shaper, LUT, grey), cICP codes, 16-bit samples and a palette, and one of
// 4096 x 4096 pixels in 2 KB, each behind the byte that picks the destination and the options.
#include <lcms2.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/lcms_profiles.h"
#include "support/png_test_files.h"

using namespace pngtest;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0;
    const auto save = [&](const std::string& name, std::uint8_t choice, const Bytes& png) {
        std::ofstream file(folder + "/" + name + ".seed", std::ios::binary);
        file.put(char(choice));
        file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ++written;
    };

    Image matrixShaper = Ramp(7, 5, kRGB, 8);
    matrixShaper.iccName = "Display";
    matrixShaper.iccProfile = LinearSRGBProfile();
    save("rgb8_iccp_to_pq", 0x00, WritePNG(matrixShaper));
    save("rgb8_iccp_to_srgb_chunks", 0x09, WritePNG(matrixShaper));

    Image deep = Ramp(6, 4, kRGBA, 16);
    cmsHPROFILE reference = cmsCreate_sRGBProfile();
    deep.iccName = "Rotated";
    deep.iccProfile = lcms_profiles::RotatedPerceptualLUTProfile(reference);
    cmsCloseProfile(reference);
    save("rgba16_lut_profile_float", 0x26, WritePNG(deep));

    Image grey = Ramp(9, 3, kGrey, 8);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    grey.iccName = "Grey";
    grey.iccProfile = lcms_profiles::Serialise(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    save("grey8_grey_profile", 0x03, WritePNG(grey));

    Image palette = Ramp(5, 5, kPalette, 4);
    palette.iccName = "Palette";
    palette.iccProfile = LinearSRGBProfile();
    save("palette4_iccp_own_space", 0x10, WritePNG(palette));

    // cICP: BT.2020 primaries, PQ, RGB, full range (ITU-T H.273 codes 9, 16, 0, 1).
    const Bytes plain = WritePNG(Ramp(4, 4, kRGB, 16));
    save("rgb16_cicp_pq_chunks", 0x2E, InsertBefore(plain, "IDAT", MakeChunk("cICP", {9, 16, 0, 1})));

    Image large;
    large.width = large.height = 4096;
    large.colorType = kGrey;
    large.bitDepth = 1;
    large.samples.assign(std::size_t(4096) * 4096, 0);
    save("grey1_4096_square", 0x02, WritePNG(large));

    std::printf("wrote %d seeds into %s\n", written, folder.c_str());
    return 0;
}
