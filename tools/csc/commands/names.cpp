// csc names: the predefined colour-space names, one a line, and the aliases they may be given by.
#include <cstdio>

#include "CSC/CSC.h"
#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "commands/commands.h"
#include "output/json_writer.h"

namespace {

constexpr Option kNamesOptions[] = {
    {"--aliases", false, "lists the aliases instead: each with the name it stands for"},
    kJSONOption,
};

// An alias's target as a SPACE argument writes it.
std::string Target(const CSC::ColorSpaceAlias& alias) { return (alias.ocio ? "ocio:" : "") + std::string(alias.name); }

int RunNames(const Arguments& arguments) {
    if (!arguments.Positionals().empty()) throw UsageError("names takes no arguments");
    const bool json = arguments.Has("--json");
    if (arguments.Has("--aliases")) {
        std::vector<JSONObject> list;
        for (const CSC::ColorSpaceAlias& alias : CSC::ColorSpaceAliases()) {
            if (json) {
                list.push_back(JSONObject().Add("alias", alias.alias).Add("name", Target(alias)));
            } else {
                std::printf("%-20s %s\n", alias.alias, Target(alias).c_str());
            }
        }
        if (json) std::printf("%s\n", JSONObject().Add("aliases", list).Text().c_str());
        return 0;
    }
    if (json) {
        std::printf("%s\n", JSONObject().Add("names", zel::PredefinedColorSpaceNames()).Text().c_str());
        return 0;
    }
    for (const std::string& name : zel::PredefinedColorSpaceNames()) std::printf("%s\n", name.c_str());
    return 0;
}

}  // namespace

const Command kNamesCommand = {
    "names",
    "names [--aliases] [--json]",
    "      the predefined colour-space names, one a line; --aliases lists the other names they may\n"
    "      be given by. Names match in any case and without regard to blanks, dots, hyphens and\n"
    "      underscores, \"Rec.\" reads as \"BT.\", and a leading \"ITU-R\" may be left out\n",
    false,
    Options(kNamesOptions),
    RunNames,
    ValueKind::kText,
};
