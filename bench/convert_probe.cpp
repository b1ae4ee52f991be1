// SPDX-License-Identifier: BSD-3-Clause
// One file through CSC::ConvertImageFile, for measuring its peak memory from outside (GNU time):
//   csc_convert_probe IN OUT SPACE
#include <cstdio>
#include <fstream>
#include <string>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN OUT SPACE\n", argv[0]);
        return 2;
    }
    CSC::ImageConversion conversion;
    conversion.to = CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(argv[3])), false);
    std::shared_ptr<zel::RecycledMemory> output;
    CSC::ImageFileInfo info;
    std::string error;
    if (CSC::ConvertImageFile(argv[1], argv[2], {}, conversion, output, info, error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(output->data()), std::streamsize(output->size()));
    return 0;
}
