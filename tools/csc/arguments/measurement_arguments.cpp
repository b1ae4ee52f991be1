// SPDX-License-Identifier: BSD-3-Clause
#include "arguments/measurement_arguments.h"

#include "arguments/arguments.h"
#include "arguments/conversion_arguments.h"

// Fills a Measurement from the command line: the shared settings parser supplies the white, then
// each colour-space option present is parsed into its own field. A failed parse returns false,
// while a fractional white throws. The scene switch comes last, so a call that fails earlier
// leaves it untouched.
bool MeasurementFromArguments(const Arguments& arguments, Measurement& measurement, std::string& error) {
    zel::ColorManagementSettings settings;
    if (!SettingsFromArguments(arguments, settings, error)) return false;
    const float white = settings.GetGraphicsWhiteLuminance().value;
    // The round trip through unsigned drops the fraction: 203.5 becomes 203, differs and is
    // refused.
    if (white != float(static_cast<unsigned int>(white)))
        throw UsageError("--white needs a whole number of cd/m2 for a measurement, not '" +
                         *arguments.Value("--white") + "'");
    measurement.whiteLuminance = static_cast<unsigned int>(white);
    const struct {
        const char* option;
        zel::ColorSpace* colorSpace;
    } froms[] = {{"--from", &measurement.from}, {"--from-a", &measurement.fromA}, {"--from-b", &measurement.fromB}};
    for (const auto& from : froms)
        if (const std::string* text = arguments.Value(from.option))
            if (!ParseColorSpaceArgument(*text, *from.colorSpace, error)) return false;
    if (arguments.Has("--scene")) zel::DebugDatabase::Instance().SetEntry("CSC.IsScenePreferredConversion", "true");
    return true;
}
