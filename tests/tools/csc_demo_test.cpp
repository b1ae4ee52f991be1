// SPDX-License-Identifier: BSD-3-Clause
// csc demo's closing command line names the tool as it was run: by path from wherever the user is,
// or by name when the shell found it on the PATH.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/tool_run.h"

namespace {

using namespace tool_run;
namespace fs = std::filesystem;

std::string LastLine(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    out.pop_back();
    return out.substr(out.rfind('\n') + 1);
}

TEST(CscDemo, PrintsTheToolAsItWasRun) {
    const fs::path tool = CSC_TOOL_PATH;
    const std::string line = " pixel --from \"BT.709\" --to \"BT.2100 PQ RGB Full\" 1 0 0";
    const std::string bin = tool.parent_path().string(), build = tool.parent_path().parent_path().string();
    EXPECT_EQ(LastLine("cd / && " + Quote(tool.string()) + " demo"), "One pixel at a time: " + tool.string() + line);
    EXPECT_EQ(LastLine("cd " + Quote(build) + " && bin/csc demo"), "One pixel at a time: bin/csc" + line);
    EXPECT_EQ(LastLine("cd / && PATH=" + Quote(bin) + ":\"$PATH\" csc demo"), "One pixel at a time: csc" + line);
}

}  // namespace
