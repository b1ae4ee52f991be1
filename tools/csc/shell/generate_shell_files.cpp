// SPDX-License-Identifier: BSD-3-Clause
// csc_shell_files: writes the bash completion and the manual page of csc, both made from the
// tool's command table, for the build to install.
//   csc_shell_files COMPLETION_FILE MAN_PAGE_FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "shell/bash_completion.h"
#include "shell/man_page.h"

namespace {

bool WriteFile(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (file) return true;
    std::fprintf(stderr, "csc_shell_files: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: csc_shell_files COMPLETION_FILE MAN_PAGE_FILE\n", stderr);
        return 2;
    }
    return WriteFile(argv[1], BashCompletionScript()) && WriteFile(argv[2], ManPage()) ? 0 : 1;
}
