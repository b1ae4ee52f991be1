// SPDX-License-Identifier: BSD-3-Clause
// csc itp: the I T P values (ITU-R BT.2124) of an image at test points.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "imaging/color_accuracy.h"
#include "imaging/image_files.h"
#include "imaging/memory.h"
#include "commands/commands.h"
#include "arguments/conversion_arguments.h"
#include "arguments/measurement_arguments.h"
#include "files/standard_streams.h"
#include "output/json_writer.h"
#include "output/output.h"

namespace {

// Reads one image, measures it at the points the user lists and gives three floats a point, as
// text or as one JSON object. RunITP settles the command line first, then reads the image, then
// holds the points against its size, and only then measures, so a bad argument costs no decoding.
// Wrong usage leaves by a thrown UsageError, while a failure that comes with an error text returns
// what Fail gives. No value is printed until the whole result has passed its checks.
constexpr Option kITPOptions[] = {
    kFromOption, kWhiteOption, kSceneOption, kPointsOption, kJSONOption, kMaxPixelsOption,
};

// itp holds three floats a point in the order of points, so point 2 is read from elements 6, 7 and
// 8. The caller must have checked the length, and that the values are finite, since JSON has no
// number for NaN or infinity.
JSONObject Report(const std::string& path, const Measurement& measurement, const TestPoints& points,
                  const std::vector<float>& itp) {
    std::vector<JSONObject> list;
    for (std::size_t i = 0; i < points.size(); ++i)
        list.push_back(JSONObject()
                           .Add("x", std::size_t(points.x[i]))
                           .Add("y", std::size_t(points.y[i]))
                           .Add("i", double(itp[3 * i]))
                           .Add("t", double(itp[3 * i + 1]))
                           .Add("p", double(itp[3 * i + 2])));
    return JSONObject().Add("file", path).Add("white", std::size_t(measurement.whiteLuminance)).Add("points", list);
}

int RunITP(const Arguments& arguments) {
    if (arguments.Positionals().size() != 1) throw UsageError("itp needs one IMAGE.png");
    const std::string& path = arguments.Positionals()[0];
    TestPoints points;
    std::string error;
    if (!ParseTestPoints(arguments.Required("--points"), points, error)) throw UsageError(error);
    Measurement measurement;
    if (!MeasurementFromArguments(arguments, measurement, error)) return Fail(error);

    Frame frame;
    if (!ReadImage(path, measurement.from, frame, error, MaxPixelsOf(arguments))) return Fail(error);
    const zel::Rect bounds = frame->GetBounds();
    // The parser saw only text; whether a point lies in the image can be told only now that its
    // size is known.
    if (!TestPointsInside(points, unsigned(bounds.width), unsigned(bounds.height), error))
        return Fail(InputName(path) + ": " + error);

    const std::vector<float> itp = ColorAccuracy().ITP(frame, points, measurement.whiteLuminance);
    // A result of the wrong length carries no reason, so one is worked out here: memory if a
    // working-format frame of this size does not fit, otherwise the image's colour space.
    if (itp.size() != 3 * points.size()) {
        if (!FrameFits(kWorkingFormat, bounds.width, bounds.height))
            return Fail(OutOfMemory(InputName(path), kWorkingFormat, bounds.width, bounds.height));
        return Fail(InputName(path) + ": the ITP measurement of " + DescribeColorSpace(frame->GetColorSpace()) +
                    " gave no values");
    }
    // A pass of its own before any output, so that one bad point fails the run by name instead of
    // cutting a printed list short.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float* values = &itp[3 * i];
        if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2]))
            return Fail(InputName(path) + ": the ITP values at " + points.Name(i) + " are not finite");
    }
    if (arguments.Has("--json")) {
        std::printf("%s\n", Report(path, measurement, points, itp).Text().c_str());
        return 0;
    }
    // Nine significant digits are enough to read a float back to the same value.
    for (std::size_t i = 0; i < points.size(); ++i)
        std::printf("%s %.9g %.9g %.9g\n", points.Name(i).c_str(), itp[3 * i], itp[3 * i + 1], itp[3 * i + 2]);
    return 0;
}

}  // namespace

const Command kITPCommand = {
    "itp",
    "itp IMAGE.png --points \"X,Y ...\" [--from SPACE] [--white N] [--scene] [--json]",
    "      I T P (ITU-R BT.2124) at each point, one \"x,y I T P\" line a point (y 0 is the top row),\n"
    "      measured by the \"ColorAccuracy\" script class in the BT.2100 ICtCp PQ working space;\n"
    "      --scene counts colour spaces that may be either as scene referred (ICtCp HLG); - reads\n"
    "      stdin; --json prints one object with each point's x, y, i, t and p\n",
    true,
    Options(kITPOptions),
    RunITP,
};
