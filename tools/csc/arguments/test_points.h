// SPDX-License-Identifier: BSD-3-Clause
// The pixels a measurement looks at: column x, row y (0 the top row), as the "ColorAccuracy" script
// methods take them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TestPoints {
    std::vector<unsigned int> x;
    std::vector<unsigned int> y;

    std::size_t size() const { return x.size(); }
    // "x,y" of point i.
    std::string Name(std::size_t i) const;
};

// Every pixel of a width x height picture, row by row from the top: point i is pixel
// (i % width, i / width).
TestPoints EveryPixel(unsigned int width, unsigned int height);

// --points: "x,y x,y ...", pairs of whole numbers separated by blanks. False with error set for
// text that is not such a list, and for a list without points.
bool ParseTestPoints(const std::string& text, TestPoints& points, std::string& error);

// False with error set, naming the first point outside the picture.
bool TestPointsInside(const TestPoints& points, unsigned int width, unsigned int height, std::string& error);
