// SPDX-License-Identifier: BSD-3-Clause
// csc names: the predefined colour-space names, one a line, and the aliases they may be given by.
#include <cstdio>

#include "CSC/CSC.h"
#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "commands/commands.h"
#include "output/json_writer.h"
#include "output/output.h"

namespace {

// Prints one of three lists, as text or as one JSON object. RunNames turns away positional
// arguments and then picks the list: --ocio hands over to ListOCIONames, --aliases walks the alias
// table, and with neither the predefined names are printed. Text is written entry by entry, while
// the JSON form is built in full and printed once.
constexpr Option kNamesOptions[] = {
    {"--aliases", false, "lists the aliases instead: each with the name it stands for"},
    {"--ocio", false, "lists the OpenColorIO configuration's colour spaces, displays and views instead"},
    kJSONOption,
};

// An alias's target as a SPACE argument writes it.
std::string Target(const CSC::ColorSpaceAlias& alias) { return (alias.ocio ? "ocio:" : "") + std::string(alias.name); }

// The configuration's colour spaces (as ocio:NAME takes them), then each display with its views.
int ListOCIONames(bool json) {
    CSC::OCIOConfigurationContents contents;
    // Zero means that contents was filled; any other value is an error code, which Explained turns
    // into text for the message.
    const int listed = CSC::GetOCIOConfigurationContents("", contents);
    if (listed != 0) return Fail("cannot read the OpenColorIO configuration: " + Explained(listed));
    if (json) {
        // The JSON form gives the names bare: a reader has to put ocio: before a colour space
        // itself, as the text form below does.
        std::vector<JSONObject> displays;
        for (const CSC::OCIODisplay& display : contents.displays)
            displays.push_back(JSONObject().Add("name", display.name).Add("views", display.views));
        std::printf("%s\n", JSONObject()
                                .Add("configuration", contents.path)
                                .Add("color_spaces", contents.colorSpaces)
                                .Add("displays", displays)
                                .Text()
                                .c_str());
        return 0;
    }
    // Each string of the configuration goes through Printable on its way to the text output,
    // whereas the JSON form hands the strings to JSONObject as they are. A string added to this
    // listing should follow the same split.
    std::printf("# %s\ncolour spaces:\n", Printable(contents.path).c_str());
    for (const std::string& name : contents.colorSpaces) std::printf("  ocio:%s\n", Printable(name).c_str());
    std::printf("displays and views (--display DISPLAY --view VIEW):\n");
    // Views are nested under their display because the same view name can occur under several
    // displays, and the two are given together.
    for (const CSC::OCIODisplay& display : contents.displays) {
        std::printf("  %s\n", Printable(display.name).c_str());
        for (const std::string& view : display.views) std::printf("    %s\n", Printable(view).c_str());
    }
    return 0;
}

int RunNames(const Arguments& arguments) {
    if (!arguments.Positionals().empty()) throw UsageError("names takes no arguments");
    const bool json = arguments.Has("--json");
    if (arguments.Has("--ocio")) {
        // Refused rather than letting one option win silently. --json is no list of its own and
        // goes with either.
        if (arguments.Has("--aliases")) throw UsageError("--aliases and --ocio list different things: give one");
        return ListOCIONames(json);
    }
    if (arguments.Has("--aliases")) {
        // Filled only for --json; the text form prints inside the loop and leaves it empty.
        std::vector<JSONObject> list;
        for (const CSC::ColorSpaceAlias& alias : CSC::ColorSpaceAliases()) {
            if (json) {
                list.push_back(JSONObject().Add("alias", alias.alias).Add("name", Target(alias)));
            } else {
                // The alias is padded to 20 columns so that the targets line up. A longer alias is
                // not cut: it pushes its target to the right, with the one space still between
                // them.
                std::printf("%-20s %s\n", alias.alias, Target(alias).c_str());
            }
        }
        // Printed after the loop, so an empty alias table still gives a complete JSON object.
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
    "names [--aliases | --ocio] [--json]",
    "      the predefined colour-space names, one a line; --aliases lists the other names they may\n"
    "      be given by. Names match in any case and without regard to blanks, dots, hyphens and\n"
    "      underscores, \"Rec.\" reads as \"BT.\", and a leading \"ITU-R\" may be left out. --ocio\n"
    "      lists the OpenColorIO configuration's colour spaces (ocio:NAME), displays and views\n",
    false,
    Options(kNamesOptions),
    RunNames,
    ValueKind::kText,
};
