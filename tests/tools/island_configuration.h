// SPDX-License-Identifier: BSD-3-Clause
// An OpenColorIO configuration with one space and no interchange role, so nothing joins it to the
// other kinds of colour space.
#pragma once

inline constexpr char kIslandConfiguration[] = R"(ocio_profile_version: 2.1
roles:
  default: linear
file_rules:
  - !<Rule> {name: Default, colorspace: default}
displays:
  screen:
    - !<View> {name: raw, colorspace: linear}
colorspaces:
  - !<ColorSpace>
    name: linear
)";
