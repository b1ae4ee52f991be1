// SPDX-License-Identifier: BSD-3-Clause
#include "CSC/Scripting/ColorAccuracyObject.h"

#include "framelibrary.h"
#include "scripting/ITPSampling.h"
#include "scripting/ScriptItemFlags.h"

namespace CSC {
namespace Scripting {

namespace {

using namespace zel::scripting;
using VF::VideoFrameManipulators::Frame;

using TestPoints = std::vector<unsigned int>;

// The frame of a "VideoFrame" object; false for any other object.
bool FrameOf(const ScriptObjectPtr& object, Frame& frame) {
    // Casting a null pointer gives null, so a null object is refused like one of another class,
    // and frame is left unchanged.
    const auto* videoFrame = dynamic_cast<const VF::VideoFrameObject*>(object.get());
    if (!videoFrame) return false;
    frame = videoFrame->GetVideoFrame();
    return true;
}

}  // namespace

ColorAccuracyObject::ColorAccuracyObject() : ScriptObject(GetClassname()) {}

ColorAccuracyObject::~ColorAccuracyObject() = default;

const char* ColorAccuracyObject::GetClassname() { return "ColorAccuracy"; }

const char* ColorAccuracyObject::GetDescription() {
    return "ColorAccuracyObject exposes various helpful scripting functions which help calculate the color accuracy "
           "for two provided MF::IVideoFrameRef";
}

void ColorAccuracyObject::DefineObject() {
    // Items are added only while this class is the one being defined; any other call leaves
    // without registering anything.
    if (!IsDefining<ColorAccuracyObject>()) return;
    const auto frame = MakeParameterType<ScriptObjectPtr>(VF::VideoFrameObject::GetClassname());
    const auto points = MakeParameterType<TestPoints>();
    const auto luminance = MakeParameterType<unsigned int>();
    const auto values = MakePropertyType<std::vector<float>>();
    // The types after the description follow the method's parameters in order: frame A, frame B,
    // the x list, the y list, the luminance. A change to the signature has to be made here too.
    DefineItem(MakeMemberItem<ColorAccuracyObject>(
        kScriptMethodFlags, "deltaITP", values, &ColorAccuracyObject::GetDeltaITP,
        "Delta ITP value for the given two reference video frames", frame, frame, points, points, luminance));
    DefineItem(MakeMemberItem<ColorAccuracyObject>(
        kScriptMethodFlags, "getITPValuesForTestPoints", values, &ColorAccuracyObject::GetITPValuesForTestPoints,
        "Get ITP values for the given video frame on specific test points", frame, points, points, luminance));
}

std::vector<float> ColorAccuracyObject::GetITPValuesForTestPoints(const ScriptObjectPtr& frameObject,
                                                                  const TestPoints& x, const TestPoints& y,
                                                                  unsigned int whiteLuminance) const {
    std::vector<float> itp;
    Frame frame;
    if (!FrameOf(frameObject, frame)) return itp;
    const zel::ColorManagementSettings settings = MeasurementSettings(whiteLuminance);
    // Scripts get no error code, only an empty list. The empty-frame test must precede the
    // GetColorSpace call below, and the lists must be equally long because SampleITP counts by x
    // and indexes y with the same number.
    if (frame.empty() || !settings.IsValid() || x.size() != y.size()) return itp;
    // A test point outside the frame keeps the values of the points before it.
    SampleITP(frame, x, y, settings, IsSceneReferredMeasurement(frame->GetColorSpace()), itp);
    // Three floats a point, in the order I, T, P: if the third of five points lies outside, the
    // list holds the 6 floats of the first two.
    return itp;
}

std::vector<float> ColorAccuracyObject::GetDeltaITP(const ScriptObjectPtr& frameObjectA,
                                                    const ScriptObjectPtr& frameObjectB, const TestPoints& x,
                                                    const TestPoints& y, unsigned int whiteLuminance) const {
    std::vector<float> delta;
    Frame a;
    Frame b;
    if (!FrameOf(frameObjectA, a) || !FrameOf(frameObjectB, b)) return delta;
    bool sceneReferred = false;
    // CheckFramePair also settles sceneReferred once for the pair, so both frames are sampled in
    // the same working colour space and with the same chroma scale. Without that their values
    // could not be subtracted.
    if (CheckFramePair(a, b, MeasurementSettings(whiteLuminance), sceneReferred) != 0 || x.size() != y.size())
        return delta;

    std::vector<float> itpA;
    std::vector<float> itpB;
    const zel::ColorManagementSettings settings = MeasurementSettings(whiteLuminance);
    // A failure on either frame returns an empty list, unlike GetITPValuesForTestPoints, which
    // keeps the points already read. The loop below relies on both lists being complete.
    if (SampleITP(a, x, y, settings, sceneReferred, itpA) < 0) return delta;
    if (SampleITP(b, x, y, settings, sceneReferred, itpB) < 0) return delta;

    delta.resize(x.size());
    // Point i has its I, T, P at 3i to 3i + 2, so point 2 is read from elements 6, 7 and 8 of each
    // list and gives one value, delta[2].
    for (std::size_t i = 0; i < x.size(); ++i) delta[i] = DeltaITP(&itpA[3 * i], &itpB[3 * i]);
    return delta;
}

}  // namespace Scripting
}  // namespace CSC
