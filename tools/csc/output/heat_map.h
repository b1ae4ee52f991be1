// SPDX-License-Identifier: BSD-3-Clause
// The heat maps of delta-itp: ΔE ITP per pixel as a colour of the cubehelix ramp (D. A. Green,
// "A colour scheme for the display of astronomical intensity images", Bulletin of the
// Astronomical Society of India 39, 289, 2011; start 0.5, rotations -1.5, hue 1, gamma 1). It runs
// from black at 0 through blue, green and pink to white at the top of the scale, and its luma rises
// in proportion to the value all the way, so the order of the values reads at a glance, in grey too.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image_files.h"

constexpr const char* kHeatMapRampName = "cubehelix";
constexpr double kDefaultHeatMapMaximum = 5.0;

struct RGB8 {
    std::uint8_t r, g, b;
};

// The ramp at fraction, clamped to 0 to 1; sRGB-coded 8-bit values.
RGB8 HeatMapColour(double fraction);

// The heat map of width x height values (row by row from the top) on a scale from 0 to maximum,
// above which values take the top colour, with a legend strip along the bottom: the ramp, ticks at
// round values and their numbers. An 8-bit frame in the default working space, width wide and
// height plus the strip high; an empty reference when it cannot be made.
Frame MakeHeatMap(const std::vector<float>& values, int width, int height, double maximum);
