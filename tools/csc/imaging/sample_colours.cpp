// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/sample_colours.h"

#include <fstream>
#include <sstream>

// Parses a text file line by line into named colours, stopping at the first malformed line.
// Colours are appended to the vector, and those read before an error stay in it.
bool ReadSampleColours(const std::filesystem::path& path, std::vector<SampleColour>& colours, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path.string();
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        SampleColour colour;
        // A blank line has no first field. Skipped lines are still counted, so messages give the
        // file's own numbering.
        if (!(fields >> colour.name) || colour.name[0] == '#') continue;
        std::string extra;
        // A fifth field is an error too: "red 1 0 0 0.5" is refused.
        if (!(fields >> colour.rgb[0] >> colour.rgb[1] >> colour.rgb[2]) || (fields >> extra)) {
            error = path.string() + ":" + std::to_string(lineNumber) + ": expected: name R G B";
            return false;
        }
        colours.push_back(colour);
    }
    if (colours.empty()) error = path.string() + " holds no colours";
    return !colours.empty();
}
