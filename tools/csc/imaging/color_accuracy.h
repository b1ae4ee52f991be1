// SPDX-License-Identifier: BSD-3-Clause
// The library's "ColorAccuracy" script class, driven as a script host drives it: the class is
// looked up in the scripting library's definitions, frames travel as "VideoFrame" objects, and the
// methods are called through their item invokers. So the tool measures exactly what a script does.
#pragma once

#include <functional>
#include <vector>

#include "CSC/Scripting/ColorAccuracyObject.h"
#include "imaging/image_files.h"
#include "arguments/test_points.h"

class ColorAccuracy {
public:
    // Throws std::runtime_error when the scripting library has no "ColorAccuracy" class.
    ColorAccuracy();

    // "getITPValuesForTestPoints": I, T, P per point, three values a point; fewer when the
    // measurement fails (the script methods give no reason).
    std::vector<float> ITP(const Frame& frame, const TestPoints& points, unsigned int whiteLuminance) const;
    // "deltaITP": ΔE ITP per point; empty when the measurement fails.
    std::vector<float> DeltaITP(const Frame& a, const Frame& b, const TestPoints& points,
                                unsigned int whiteLuminance) const;

    // Every pixel's ΔE ITP, as "deltaITP" gives it, handed to consume a band of rows at a time
    // (the library's whole-frame measurement: no list of points or values is made). Returns the
    // library's result: 0, or a failure when the frames do not fit or cannot be measured.
    using DeltaITPBand = CSC::Scripting::ColorAccuracyObject::DeltaITPBand;
    static int EveryPixelDeltaITP(const Frame& a, const Frame& b, unsigned int whiteLuminance,
                                  const std::function<void(const DeltaITPBand&)>& consume);

private:
    zel::scripting::ScriptObjectPtr FrameObject(const Frame& frame) const;
    std::vector<float> Call(const char* method, const zel::scripting::Arguments& arguments) const;

    zel::scripting::ScriptContextPtr context_;
    zel::scripting::ScriptObjectPtr object_;
};
