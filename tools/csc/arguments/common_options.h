// SPDX-License-Identifier: BSD-3-Clause
// Options that several commands share, with one meaning and one help text each.
#pragma once

#include "commands/command.h"

// Every command takes these besides its own.
inline constexpr Option kHelpOption{"--help", false, "prints the command's usage and exits"};
inline constexpr Option kQuietOption{"--quiet", false,
                                     "prints no progress, summary or notes on stderr; errors are still printed"};
// The Arguments constructor searches these after the command's own options, so a command's entry
// of the same name would win.
inline constexpr Option kCommonOptionArray[] = {kHelpOption, kQuietOption};
inline constexpr OptionList kCommonOptions = Options(kCommonOptionArray);

inline constexpr Option kJSONOption{"--json", false, "prints the result as one JSON object on stdout"};
// The SPACE forms are explained to the user in kColorSpaceHelp; keep the placeholder the same in
// both.
inline constexpr Option kFromOption{"--from", true,
                                    "the colour space of the input (for a file, instead of the one it brings)", "SPACE",
                                    ValueKind::kColorSpace};
inline constexpr Option kToOption{"--to", true, "the colour space to convert into", "SPACE", ValueKind::kColorSpace};
inline constexpr Option kSceneOption{
    "--scene", false, "measures colour spaces that may be either scene or display referred as scene referred"};
// All pairs must arrive as one argument, hence the quotes in the placeholder: in --points 1,2 3,4
// without them, 3,4 would become a positional.
inline constexpr Option kPointsOption{"--points", true, "the test points, x,y pairs (y 0 is the top row)",
                                      "\"X,Y ...\"", ValueKind::kText};
// The 203 in the text repeats kDefaultWhite, which SettingsFromArguments falls back to; change
// them together.
inline constexpr Option kWhiteOption{
    "--white", true, "the graphics white in cd/m2, 1 to 10000 (default 203, ITU-R BT.2408)", "N", ValueKind::kNumber};
inline constexpr Option kMaxPixelsOption{
    "--max-pixels", true, "refuses, unread, an image of more pixels than N (default 67108864, 8192 x 8192)", "N",
    ValueKind::kNumber};

// How a conversion is rendered: the tone map and its source peak, an OpenColorIO display and view.
inline constexpr Option kToneMapOption{
    "--tone-map",
    true,
    "bt2390 rolls PQ and HLG highlights off into SDR (ITU-R BT.2390); none clips them",
    "MAP",
    ValueKind::kChoice,
    "bt2390 none"};
// ConversionOptionsFromArguments refuses this without --tone-map bt2390. When it is absent, the
// file's peak is used only if it lies within 1 to 10000.
inline constexpr Option kPeakOption{
    "--peak", true, "the source's peak for the tone map, 1 to 10000 cd/m2 (default: the file's, else 1000)", "N",
    ValueKind::kNumber};
// Must come with --view, and both need non-empty names. The source has to be an OpenColorIO space,
// otherwise the conversion options are refused with an error.
inline constexpr Option kDisplayOption{"--display", true,
                                       "renders an ocio: source for this OpenColorIO display (csc names --ocio)",
                                       "DISPLAY", ValueKind::kOCIODisplay};
// ViewColorSpace looks this up together with the display to find the colour space the rendering
// ends in.
inline constexpr Option kViewOption{"--view", true, "the OpenColorIO view of --display to render with", "VIEW",
                                    ValueKind::kOCIOView};
