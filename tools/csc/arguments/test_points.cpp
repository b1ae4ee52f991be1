// SPDX-License-Identifier: BSD-3-Clause
#include "arguments/test_points.h"

#include <limits>
#include <sstream>

#include "arguments/arguments.h"

// Builds and checks lists of pixel positions, kept as two parallel vectors in which index i of x
// and of y make one point. The lists come either from a picture's size or from text, and text is
// parsed without knowing the picture, so its points need the separate bounds check before they are
// used as pixel positions.
std::string TestPoints::Name(std::size_t i) const { return std::to_string(x[i]) + "," + std::to_string(y[i]); }

TestPoints EveryPixel(unsigned int width, unsigned int height) {
    TestPoints points;
    // Widened before multiplying: 70000 x 70000 is 4.9 billion, past a 32-bit unsigned.
    const std::size_t count = std::size_t(width) * height;
    points.x.reserve(count);
    points.y.reserve(count);
    for (unsigned int row = 0; row < height; ++row) {
        for (unsigned int column = 0; column < width; ++column) {
            points.x.push_back(column);
            points.y.push_back(row);
        }
    }
    return points;
}

bool ParseTestPoints(const std::string& text, TestPoints& points, std::string& error) {
    constexpr unsigned long kLargest = std::numeric_limits<unsigned int>::max();
    std::istringstream words(text);
    TestPoints parsed;
    for (std::string word; words >> word;) {
        const std::size_t comma = word.find(',');
        unsigned long x = 0, y = 0;
        if (comma == std::string::npos || !ParseWholeNumber(word.substr(0, comma), kLargest, x) ||
            !ParseWholeNumber(word.substr(comma + 1), kLargest, y)) {
            error = "--points: '" + word + "' is not a point x,y of whole numbers";
            return false;
        }
        parsed.x.push_back(static_cast<unsigned int>(x));
        parsed.y.push_back(static_cast<unsigned int>(y));
    }
    if (parsed.size() == 0) {
        error = "--points needs at least one point x,y";
        return false;
    }
    // Assigned only once every word has parsed, so a failure leaves the caller's list as it was.
    points = std::move(parsed);
    return true;
}

bool TestPointsInside(const TestPoints& points, unsigned int width, unsigned int height, std::string& error) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Positions count from 0: at width 1920, x 1919 is inside and 1920 is not.
        if (points.x[i] >= width || points.y[i] >= height) {
            error = "point " + points.Name(i) + " lies outside the " + std::to_string(width) + "x" +
                    std::to_string(height) + " image";
            return false;
        }
    }
    return true;
}
