// SPDX-License-Identifier: BSD-3-Clause
// The arguments every converting subcommand shares: colour spaces (a predefined name, icc:PATH,
// icc-equivalent:NAME or ocio:NAME) and the graphics white (--white).
#pragma once

#include <string>

#include "CSC/CSC.h"

class Arguments;

constexpr float kDefaultWhite = 203.0f;  // cd/m², ITU-R BT.2408 reference white

// The help text that explains the SPACE forms and --white.
extern const char kColorSpaceHelp[];

// False with error set for an unknown name, a profile file that cannot be used, a name without an
// ICC equivalent after icc-equivalent:, and ocio: without a name.
bool ParseColorSpaceArgument(const std::string& argument, zel::ColorSpace& colorSpace, std::string& error);

// The settings of --white (kDefaultWhite when not given); false with error set when the value is
// outside what the settings hold. Throws UsageError when it is not a number.
bool SettingsFromArguments(const Arguments& arguments, zel::ColorManagementSettings& settings, std::string& error);

// The rendering options of --tone-map, --peak (a fallback peak, from the file, when it is not given;
// 0 for none), --display and --view, for a conversion from source. Throws UsageError for a value
// that does not fit and for options that only come together; false with error set for a display
// and view with a source that is not an OpenColorIO colour space.
bool ConversionOptionsFromArguments(const Arguments& arguments, const zel::ColorSpace& source, float filePeak,
                                    CSC::ConversionOptions& options, std::string& error);

// The OpenColorIO colour space the options' view ends in (the destination when none is given);
// false with error set when the configuration has no such display or view, naming the ones it has.
bool ViewColorSpace(const CSC::ConversionOptions& options, zel::ColorSpace& colorSpace, std::string& error);

// A colour space as the tool shows it: the predefined name (or code text) of a model colour space,
// the profile's name of an ICC one ("ICC profile 'NAME'"), "ocio:NAME" of an OpenColorIO one.
std::string DescribeColorSpace(const zel::ColorSpace& colorSpace);
