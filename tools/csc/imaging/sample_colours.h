// SPDX-License-Identifier: BSD-3-Clause
// The bundled sample's colours (samples/colour-bars.txt): one "name R G B" line a colour, BT.709
// R'G'B' from 0 to 1, '#' lines and blank lines left out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SampleColour {
    std::string name;
    float rgb[3];
};

// False with error set (naming the file and line) when the file cannot be read, a line is not a
// colour, or it holds none.
bool ReadSampleColours(const std::filesystem::path& path, std::vector<SampleColour>& colours, std::string& error);
