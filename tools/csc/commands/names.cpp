// csc names: the predefined colour-space names, one a line.
#include <cstdio>

#include "arguments/arguments.h"
#include "commands/commands.h"
#include "CSC/CSC.h"

namespace {

int RunNames(const Arguments& arguments) {
    if (!arguments.Positionals().empty()) throw UsageError("names takes no arguments");
    for (const std::string& name : zel::PredefinedColorSpaceNames()) std::printf("%s\n", name.c_str());
    return 0;
}

}  // namespace

const Command kNamesCommand = {
    "names", "names", "      the predefined colour-space names, one a line\n", false, kNoOptions, RunNames,
};
