// SPDX-License-Identifier: BSD-3-Clause
// Script calls of the library's two classes with arguments a script chooses: frame sizes and
// pixels, colour spaces, white luminance, test-point lists of any length and position (also
// unequal lists and points outside the frame), colour codes, and arguments of the wrong type.
// Every call must answer (a list, an object, or the boundary's ScriptValueException) without
// reading or writing outside a frame.
#include <cstdint>
#include <cstring>
#include <vector>

#include "CSC/Scripting/ColorAccuracyObject.h"
#include "CSC/Scripting/ColorSpaceObject.h"
#include "framelibrary.h"
#include "zelscripting.h"

namespace {

using namespace zel;
using namespace zel::scripting;
using Frame = InterfaceRef<IVideoFrame>;
// By the classes' own names, which also keeps the library loaded with its registrations.
const char* const kColorSpace = CSC::Scripting::ColorSpaceObject::GetClassname();
const char* const kColorAccuracy = CSC::Scripting::ColorAccuracyObject::GetClassname();

// Hands out the fuzzer's bytes front to back and zeros once they run out, so no draw can fail and
// short inputs still make a complete call. The meaning of a byte depends on the draws before it:
// adding or reordering a draw changes what saved inputs do.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    // Most significant byte first: 00 00 00 CB gives 203, while a lone last byte 12 gives
    // 0x12000000, because the zeros fill the low end.
    std::uint32_t Word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
        return value;
    }
    float Float() {
        const std::uint32_t bits = Word();
        float value;
        // Copies the bits unchanged, so NaNs, infinities and denormals reach the pixels too.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    // Borrowed, not copied: the buffer must outlive this object.
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

ColorSpace ColorSpaceFor(std::uint8_t choice) {
    static const char* const kNames[] = {"BT.709 RGB Full",
                                         "BT.2100 ICtCp PQ",
                                         "BT.2100 ICtCp HLG",
                                         "BT.2100 PQ",
                                         "Sony S-Log3/S-Gamut3",
                                         "Non Color Managed",
                                         "sRGB"};
    // The remainder keeps any byte inside the table: 255 % 7 = 3 picks "BT.2100 PQ".
    return ZELColorSpaceFromSDKPredefinedColorSpace(kNames[choice % (sizeof kNames / sizeof kNames[0])]);
}

// Draws format, width, height and colour space, then the pixels; a failed creation gives a null
// frame, which the caller wraps like any other.
Frame MakeFrame(Input& in) {
    static const PixelFormat kFormats[] = {kPixelFormat_BGRA_4444_32f, kPixelFormat_VUYA_4444_32f_709,
                                           kPixelFormat_BGRA_4444_8u};
    const PixelFormat format = kFormats[in.Byte() % 3];
    // Sides run from 1 to 16, never 0: byte 15 gives 16 and byte 16 gives 1 again. Small frames
    // leave few pixels to fill.
    const int width = 1 + in.Byte() % 16;
    const int height = 1 + in.Byte() % 16;
    Frame frame;
    if (VF::CreateVideoFrame(frame, format, width, height, PixelAspectRatio(), ColorSpaceFor(in.Byte()), false,
                             false) != 0)
        return Frame();
    auto* base = static_cast<std::uint8_t*>(frame.Query<IVideoFrameMemoryAccess>()->GetBaseAddress());
    const auto size = frame.Query<IVideoFrameMemoryAccess>()->GetDataSize();
    const bool floats = format != kPixelFormat_BGRA_4444_8u;
    // Goes through the whole data block four bytes at a time, one float or four 8-bit samples; the
    // bound stops before a group that would pass the end.
    for (std::uint64_t i = 0; i + 4 <= size; i += 4) {
        if (floats) {
            const float value = in.Float();
            std::memcpy(base + i, &value, sizeof value);
        } else {
            for (int b = 0; b < 4; ++b) base[i + b] = in.Byte();
        }
    }
    return frame;
}

// Kinds 0 to 2 are a null object, an object of the wrong class and a number; 3 is a VideoFrame
// holding a null frame, and 4 to 7, half of the byte values, hold a filled one.
ValuePtr FrameArgument(Input& in, const ScriptContextPtr& context) {
    const std::uint8_t kind = in.Byte() % 8;
    if (kind == 0) return MakeValue(ScriptObjectPtr());
    if (kind == 1) return MakeValue(CreateScriptObject(context, kColorSpace, ScriptObjectInitializer()));
    if (kind == 2) return MakeValue(7u);  // not an object at all
    const Frame frame = kind == 3 ? Frame() : MakeFrame(in);
    return MakeValue(CreateScriptObject(context, "VideoFrame", [&](const ScriptObjectPtr& object) {
        // The cast to a reference throws std::bad_cast for an object of another class. The
        // callback holds frame by reference, so it has to run before this function returns.
        dynamic_cast<VF::VideoFrameObject&>(*object).SetVideoFrame(frame);
    }));
}

// A list of 0 to 23 values. Each list draws its own length, which is how two lists of one call
// come to differ.
ValuePtr PointsArgument(Input& in) {
    std::vector<unsigned int> points(in.Byte() % 24);
    for (unsigned int& point : points) {
        const std::uint8_t kind = in.Byte();
        // Bytes below 240 give 0 to 19, near a frame of at most 16 pixels a side: 35 gives 15, 37
        // gives 17, outside any frame made here. The other 16 byte values take a full 32-bit
        // number.
        point = kind < 240 ? kind % 20 : in.Word();
    }
    return MakeValue(points);
}

// Drops the result, since what counts is that the call returns. Exceptions other than
// ScriptValueException pass through and end the run as a finding. The item must exist in the
// object's definition, as the lookup is used directly.
void Call(const ScriptObjectPtr& object, const char* item, const Arguments& arguments) {
    ValueMap result;
    try {
        object->GetDefinition()->FindItem(item)->Call(object, &arguments, &result);
    } catch (const ScriptValueException&) {
        // The boundary refused an argument or a result: a script error, not a fault.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const ScriptContextPtr context = ScriptContext::Create(0);
    const std::uint8_t choice = in.Byte();
    // The first byte picks the call by its remainder: 2 createColorSpace, 1 deltaITP, 0
    // getITPValuesForTestPoints.
    if (choice % 3 == 2) {
        const ScriptObjectPtr colorSpace = CreateScriptObject(context, kColorSpace, ScriptObjectInitializer());
        Arguments arguments;
        for (int i = 0; i < 4; ++i) arguments.push_back(MakeValue(in.Word()));
        for (int i = 0; i < 3; ++i) arguments.push_back(MakeValue(bool(in.Byte() & 1)));
        ValueMap result;
        // Not made through Call, because the returned object is needed below; an exception here
        // therefore ends the run.
        colorSpace->GetDefinition()->FindItem("createColorSpace")->Call(colorSpace, &arguments, &result);
        const auto created = boost::any_cast<ScriptObjectPtr>(*result.at(kValueKey));
        // A null object is an accepted answer and leaves nothing to query.
        if (created) {
            for (const char* item :
                 {"name", "empty", "primaries", "transferCharacteristic", "matrixEquation", "isSceneReferred"})
                Call(created, item, {});
        }
        return 0;
    }
    const ScriptObjectPtr accuracy = CreateScriptObject(context, kColorAccuracy, ScriptObjectInitializer());
    Arguments arguments;
    const bool delta = choice % 3 == 1;
    arguments.push_back(FrameArgument(in, context));
    // Drawn independently of the first frame, so the two may differ in size, format and colour
    // space, or one may be no frame at all.
    if (delta) arguments.push_back(FrameArgument(in, context));
    arguments.push_back(PointsArgument(in));
    arguments.push_back(PointsArgument(in));
    // Bytes 0 to 199 keep the usual 203, so most runs get past this argument; the rest try any
    // 32-bit value, 0 included.
    arguments.push_back(MakeValue(in.Byte() < 200 ? 203u : in.Word()));
    Call(accuracy, delta ? "deltaITP" : "getITPValuesForTestPoints", arguments);
    return 0;
}
