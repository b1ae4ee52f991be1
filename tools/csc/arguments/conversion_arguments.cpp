// SPDX-License-Identifier: BSD-3-Clause
#include "arguments/conversion_arguments.h"

#include <memory>
#include <vector>

#include "arguments/arguments.h"
#include "commands/command.h"
#include "output/output.h"

const char kColorSpaceHelp[] =
    "SPACE is one of\n"
    "  NAME                 a predefined name or an alias, in any case (csc names, csc names\n"
    "                       --aliases): Rec.709, Rec.2020, PQ, HLG, Display P3, ACEScg ...\n"
    "  icc:PATH             an ICC profile file\n"
    "  icc-equivalent:NAME  the ICC profile that stands for a predefined name, for the names that\n"
    "                       have one\n"
    "  ocio:NAME            a colour space of the OpenColorIO configuration ($OCIO, or the one\n"
    "                       installed with the library)\n"
    "--white N is the graphics white in cd/m2, 1 to 10000 (default 203, the ITU-R BT.2408 reference\n"
    "white). It does not apply between two ICC spaces or between two OpenColorIO spaces: those\n"
    "conversions do not use it.\n";

namespace {

// "unknown colour-space name 'Rec.2021' — did you mean 'BT.2020 RGB Full'?"
std::string Unknown(const std::string& name) {
    const std::vector<std::string> suggestions = CSC::SuggestColorSpaceNames(name);
    std::string message = "unknown colour-space name '" + name + "'";
    if (suggestions.empty()) return message + " (see csc names and csc names --aliases)";
    message += " \u2014 did you mean ";
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        if (i > 0) message += i + 1 == suggestions.size() ? " or " : ", ";
        message += "'" + suggestions[i] + "'";
    }
    return message + "?";
}

// The colour space of a predefined name or an alias, in any case; empty when the name is neither.
zel::ColorSpace Named(const std::string& name) {
    std::string canonical;
    zel::ColorSpace colorSpace;
    CSC::LookUpColorSpaceName(name, canonical, colorSpace);
    return colorSpace;
}

// The model (or other) colour space of an exact predefined name; empty when the name is not one.
zel::ColorSpace Predefined(const std::string& name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(zel::UTF8String(name.data(), name.size())),
                                                  false);
}

// True when the OpenColorIO configuration has the colour space, or there is no provider to ask (the
// conversion then says so itself); otherwise false with error naming the configuration's spaces.
bool InConfiguration(const zel::ColorSpace& colorSpace, std::string& error) {
    const std::string& name = colorSpace.ocioColorSpaceName;
    // Without a provider there is nothing to look in: the conversion says so itself.
    CSC::OCIOConfigurationContents contents;
    if (CSC::GetOCIOConfigurationContents("", contents) != 0) return true;
    // OpenColorIO finds a colour space by name, alias or role, in any case; the provider answers
    // for one it finds that it matches itself, and for one it cannot find that it does not.
    if (CSC::AreColorSpacesEquivalent(colorSpace, colorSpace, zel::kPixelFormat_BGRA_4444_32f,
                                      zel::kPixelFormat_BGRA_4444_32f, zel::kMatchColorSpace_All))
        return true;
    std::string spaces;
    for (const std::string& space : contents.colorSpaces) spaces += (spaces.empty() ? "" : ", ") + space;
    error = "no colour space '" + name + "' in the OpenColorIO configuration " + contents.path + " (spaces: " + spaces +
            ")";
    return false;
}

bool FromName(const std::string& name, zel::ColorSpace& colorSpace, std::string& error) {
    colorSpace = Named(name);
    if (colorSpace.empty()) {
        error = Unknown(name);
        return false;
    }
    // An alias of an OpenColorIO colour space, which this configuration need not have.
    return !colorSpace.IsOCIO() || InConfiguration(colorSpace, error);
}

bool FromProfileFile(const std::string& path, zel::ColorSpace& colorSpace, std::string& error) {
    return CSC::ReadICCProfileFile(path, colorSpace, error) == 0;
}

// The library's query falls back to the BT.709 profile for a name without an equivalent; a user who
// asked for the equivalent of BT.2020 would silently get BT.709, so such names are refused.
bool FromICCEquivalent(const std::string& name, zel::ColorSpace& colorSpace, std::string& error) {
    const zel::ColorSpace named = Named(name);
    if (named.empty()) {
        error = Unknown(name);
        return false;
    }
    if (const std::shared_ptr<zel::ColorSpace> equivalent = CSC::ICCEquivalentColorSpaceForColorSpace(named)) {
        colorSpace = *equivalent;
        return true;
    }
    std::string names;
    for (const std::string& candidate : zel::PredefinedColorSpaceNames())
        if (CSC::ICCEquivalentColorSpaceForColorSpace(Predefined(candidate)))
            names += (names.empty() ? "" : ", ") + candidate;
    error = "'" + name + "' has no ICC equivalent; these names have one: " + names;
    return false;
}

bool FromOCIOName(const std::string& name, zel::ColorSpace& colorSpace, std::string& error) {
    if (name.empty()) {
        error = "ocio: needs a colour-space name";
        return false;
    }
    colorSpace = zel::ColorSpace::OCIO("", name);
    return InConfiguration(colorSpace, error);
}

struct PrefixedForm {
    const char* prefix;
    bool (*parse)(const std::string& rest, zel::ColorSpace& colorSpace, std::string& error);
};

constexpr PrefixedForm kPrefixedForms[] = {
    {"icc:", FromProfileFile},
    {"icc-equivalent:", FromICCEquivalent},
    {"ocio:", FromOCIOName},
};

}  // namespace

bool ParseColorSpaceArgument(const std::string& argument, zel::ColorSpace& colorSpace, std::string& error) {
    for (const PrefixedForm& form : kPrefixedForms) {
        const std::string prefix = form.prefix;
        if (argument.compare(0, prefix.size(), prefix) == 0)
            return form.parse(argument.substr(prefix.size()), colorSpace, error);
    }
    return FromName(argument, colorSpace, error);
}

bool SettingsFromArguments(const Arguments& arguments, zel::ColorManagementSettings& settings, std::string& error) {
    const float white = arguments.Number("--white", kDefaultWhite);
    settings = zel::ColorManagementSettings{zel::GraphicsWhiteLuminance{white}};
    if (!settings.IsValid()) error = "graphics white " + *arguments.Value("--white") + " is outside 1 to 10000 cd/m2";
    return settings.IsValid();
}

bool ConversionOptionsFromArguments(const Arguments& arguments, const zel::ColorSpace& source, float filePeak,
                                    CSC::ConversionOptions& options, std::string& error) {
    CSC::ConversionOptions parsed;
    if (const std::string* map = arguments.Value("--tone-map")) {
        if (*map == "bt2390")
            parsed.toneMapping = CSC::ToneMapping::kBT2390;
        else if (*map != "none")
            throw UsageError("--tone-map needs bt2390 or none, not '" + *map + "'");
    }
    if (arguments.Has("--peak")) {
        if (parsed.toneMapping == CSC::ToneMapping::kNone) throw UsageError("--peak needs --tone-map bt2390");
        const float peak = arguments.Number("--peak", 0.0f);
        if (!(peak >= 1.0f && peak <= 10000.0f))
            throw UsageError("--peak needs a luminance from 1 to 10000 cd/m2, not '" + *arguments.Value("--peak") +
                             "'");
        parsed.sourcePeakLuminance = peak;
    } else if (parsed.toneMapping != CSC::ToneMapping::kNone && filePeak >= 1.0f && filePeak <= 10000.0f) {
        parsed.sourcePeakLuminance = filePeak;
    }
    const std::string* display = arguments.Value("--display");
    const std::string* view = arguments.Value("--view");
    if (!display != !view) throw UsageError("--display and --view come together");
    if (display) {
        if (display->empty() || view->empty()) throw UsageError("--display and --view need names");
        if (!source.IsOCIO()) {
            error = "--display and --view render an OpenColorIO colour space; the source is " +
                    DescribeColorSpace(source) + " (give --from ocio:NAME)";
            return false;
        }
        parsed.ocioDisplay = *display;
        parsed.ocioView = *view;
    }
    options = std::move(parsed);
    return true;
}

bool ViewColorSpace(const CSC::ConversionOptions& options, zel::ColorSpace& colorSpace, std::string& error) {
    const int found = CSC::OCIODisplayViewColorSpace("", options.ocioDisplay, options.ocioView, colorSpace);
    if (found == 0) return true;
    error = "no view '" + options.ocioView + "' of display '" + options.ocioDisplay + "'";
    CSC::OCIOConfigurationContents contents;
    if (found == CSC::kResultNoOCIODisplayView && CSC::GetOCIOConfigurationContents("", contents) == 0) {
        error += " in the OpenColorIO configuration " + contents.path + " (csc names --ocio lists them)";
    } else {
        error += ": " + Explained(found);
    }
    return false;
}

std::string DescribeColorSpace(const zel::ColorSpace& colorSpace) {
    if (colorSpace.empty()) return "no colour space";
    if (colorSpace.IsICC()) return "ICC profile '" + colorSpace.identifier + "'";
    if (colorSpace.IsOCIO()) return "ocio:" + colorSpace.ocioColorSpaceName;
    return colorSpace.identifier;
}
