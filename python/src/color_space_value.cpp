// SPDX-License-Identifier: BSD-3-Clause
#include "color_space_value.h"

#include <cstring>
#include <memory>

#include "failure.h"
#include "named_values.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// What a Python caller holds: the library's value, and the text it was parsed from (empty for
// colour spaces the library gave, such as an image file's).
struct ColorSpaceValue {
    zel::ColorSpace colorSpace;
    // Read by Repr and State alone. Equality and hashing go by colorSpace, so values with
    // different text can be equal.
    std::string text;
};

// Passes no result code, so the failure carries the default of Failure, CSC::kResultBadArgument.
Failure ColorSpaceFailure(const std::string& message) { return Failure(FailureKind::kColorSpaceError, message); }

// Serves both the kind property and FromState. A kind left out of this table reads as "empty" in
// Python, and its pickled state is refused.
constexpr NamedValue<std::uint32_t> kKinds[] = {
    {"model", zel::kColorSpaceKind_Model},
    {"icc", zel::kColorSpaceKind_ICC},
    {"ocio", zel::kColorSpaceKind_OCIO},
    {"non-colour-managed", zel::kColorSpaceKind_NonColorManaged},
};

// The "empty" fallback is also a signal: FromState compares against it to recognise an unknown
// kind, so the two must change together.
const char* KindName(const zel::ColorSpace& colorSpace) { return NameOfValue(kKinds, colorSpace.kind, "empty"); }

py::object Codes(const zel::ColorSpace& colorSpace) {
    zel::SEIColorCodesRec codes;
    // The library's refusal to express the colour space as codes becomes None, not an exception.
    if (!zel::ZELColorSpaceToSEIColorCodes(colorSpace, codes, false)) return py::none();
    // Comparing fullRange with 0 makes the last item a Python bool, while the other three stay
    // integers.
    return py::make_tuple(codes.colorPrimaries, codes.transferCharacteristics, codes.matrixCoefficients,
                          codes.fullRange != 0);
}

py::object ProfileBytes(const zel::ColorSpace& colorSpace) {
    // A colour space of ICC kind may still have a null profile pointer, so both are tested before
    // the data is read.
    if (!colorSpace.IsICC() || !colorSpace.iccProfile) return py::none();
    // py::bytes copies the data, so the Python object does not depend on the profile staying
    // alive.
    return py::bytes(reinterpret_cast<const char*>(colorSpace.iccProfile->data()), colorSpace.iccProfile->size());
}

// The hash is taken from these bytes, the same GUID that __eq__ compares, so equal values hash
// alike as Python's dicts and sets require.
py::bytes Identity(const zel::ColorSpace& colorSpace) {
    const zel::Guid guid = colorSpace.ToGuid();
    return py::bytes(reinterpret_cast<const char*>(guid.bytes.data()), guid.bytes.size());
}

std::string Repr(const ColorSpaceValue& value) {
    // A parsed value shows as the call that rebuilds it, such as csc.ColorSpace('PQ'). Python's
    // own repr of the text takes care of quotes and backslashes in it.
    if (!value.text.empty()) return "csc.ColorSpace(" + py::repr(py::str(value.text)).cast<std::string>() + ")";
    return "<csc.ColorSpace " + DescribeColorSpace(value.colorSpace) + ">";
}

// Everything the value holds, so a colour space reaches another process (a Dask worker) whole.
py::tuple State(const ColorSpaceValue& value) {
    const zel::ColorSpace& c = value.colorSpace;
    // FromState reads these seven items by position, so a change of order or number here must be
    // made there too, and states pickled earlier would no longer load.
    return py::make_tuple(value.text, c.kind, c.identifier, bool(c.isLinear), ProfileBytes(c), c.ocioConfiguration,
                          c.ocioColorSpaceName);
}

// A state is what State gave, or it is refused: one of the kinds, a profile with an ICC one alone.
ColorSpaceValue FromState(const py::tuple& state) {
    const Failure refused = ColorSpaceFailure("not the state of a csc.ColorSpace");
    // The length is settled first, since the items below are read by fixed index up to 6.
    if (state.size() != 7) throw refused;
    ColorSpaceValue value;
    value.text = state[0].cast<std::string>();
    zel::ColorSpace& c = value.colorSpace;
    // Set before the checks, because KindName reads the kind from c.
    c.kind = state[1].cast<std::uint32_t>();
    // The second test refuses when both sides agree: an ICC kind with None gives true == true,
    // another kind with bytes gives false == false. An ICC kind with bytes gives true == false and
    // goes on. The std::string makes the first test compare characters, not pointers.
    if (std::string(KindName(c)) == "empty" || c.IsICC() == state[4].is_none()) throw refused;
    c.identifier = state[2].cast<std::string>();
    c.isLinear = state[3].cast<bool>() ? 1 : 0;
    if (!state[4].is_none()) {
        const std::string bytes = state[4].cast<std::string>();
        const std::shared_ptr<zel::RecycledMemory> profile = zel::RecycledMemory::Create(bytes.size());
        // The size must match exactly, not just suffice: the copy below fills bytes.size() bytes,
        // and ProfileBytes later hands out all of profile->size().
        if (!profile || profile->size() != bytes.size()) throw ColorSpaceFailure("no memory for an ICC profile");
        // The profile needs its own copy, as bytes ends with this block.
        std::memcpy(profile->data(), bytes.data(), bytes.size());
        c.iccProfile = profile;
    }
    c.ocioConfiguration = state[5].cast<std::string>();
    c.ocioColorSpaceName = state[6].cast<std::string>();
    return value;
}

}  // namespace

zel::ColorSpace ParseColorSpace(const std::string& text) {
    zel::ColorSpace colorSpace;
    std::string error;
    // The parser reports through its return value and fills error, which becomes the Python
    // exception's message unchanged.
    if (!ParseColorSpaceArgument(text, colorSpace, error)) throw ColorSpaceFailure(error);
    return colorSpace;
}

zel::ColorSpace ColorSpaceArgument(const py::handle& value, const char* argument) {
    // An already parsed value is copied out without reading its text again, which is what makes a
    // csc.ColorSpace cheaper to pass repeatedly than a string.
    if (py::isinstance<ColorSpaceValue>(value)) return value.cast<const ColorSpaceValue&>().colorSpace;
    if (py::isinstance<py::str>(value)) return ParseColorSpace(value.cast<std::string>());
    // Passing 5 as from_space gives "from_space must be a csc.ColorSpace or its name, not int".
    throw ColorSpaceFailure(std::string(argument) + " must be a csc.ColorSpace or its name, not " +
                            py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

// The empty text makes repr use the angle-bracket form. The cast needs the class to be registered,
// so RegisterColorSpace has to run before a call reaches this.
py::object ColorSpaceObject(const zel::ColorSpace& colorSpace) { return py::cast(ColorSpaceValue{colorSpace, {}}); }

// Failures thrown inside these bindings become csc exceptions through the translator that
// RegisterFailures installs.
void RegisterColorSpace(py::module_& module) {
    py::class_<ColorSpaceValue>(module, "ColorSpace", R"(A colour space, parsed once and passed to every call.

ColorSpace(text) takes the forms of the csc tool:
  NAME                 a predefined name (csc.names()) or an alias (csc.aliases()), in any case:
                       "Rec.709", "PQ", "Display P3", "ACEScg" ...
  icc:PATH             an ICC profile file
  icc-equivalent:NAME  the built-in ICC profile that stands for a predefined name
  ocio:NAME            a colour space of the OpenColorIO configuration ($OCIO, or the one
                       installed with the library)
Raises csc.ColorSpaceError for an unknown name (suggesting the nearest ones) or a profile that
cannot be used.

Two values are equal when they are the same colour space (the library's identity): the same name,
the same profile bytes. Every call that takes a colour space also takes its text.)")
        .def(py::init([](const std::string& text) {
                 // The text is kept as the caller wrote it, for repr and pickling.
                 return ColorSpaceValue{ParseColorSpace(text), text};
             }),
             py::arg("text"))
        .def_property_readonly(
            "name", [](const ColorSpaceValue& v) { return DescribeColorSpace(v.colorSpace); },
            "As the csc tool shows it: the predefined name (or code text) of a model colour space, "
            "\"ICC profile 'NAME'\", or \"ocio:NAME\".")
        .def_property_readonly(
            "kind", [](const ColorSpaceValue& v) { return KindName(v.colorSpace); },
            "\"model\" (ITU-T H.273 codes), \"icc\", \"ocio\" or \"non-colour-managed\".")
        .def_property_readonly(
            "is_linear", [](const ColorSpaceValue& v) { return v.colorSpace.isLinear != 0; },
            "True for the linear-light variant of another colour space.")
        .def_property_readonly(
            "codes", [](const ColorSpaceValue& v) { return Codes(v.colorSpace); },
            "(primaries, transfer, matrix, full_range) as ITU-T H.273 codes for a model colour space "
            "(vendor codes from 1000 for camera logs); None for the other kinds.")
        .def_property_readonly(
            "icc_profile", [](const ColorSpaceValue& v) { return ProfileBytes(v.colorSpace); },
            "The ICC profile's bytes of an ICC colour space; None for the other kinds.")
        .def(
            "equivalent",
            [](const ColorSpaceValue& v, const py::object& other) {
                // Here other may be text as well, and text that cannot be parsed raises
                // ColorSpaceError instead of answering False.
                return CSC::AreColorSpacesEquivalent(v.colorSpace, ColorSpaceArgument(other, "other"),
                                                     zel::kPixelFormat_Any, zel::kPixelFormat_Any,
                                                     zel::kMatchColorSpace_All);
            },
            py::arg("other"),
            "True when pixels in this colour space may be taken as already being in the other, so "
            "convert() has nothing to do between them.")
        .def("__eq__",
             [](const ColorSpaceValue& v, const py::object& other) {
                 // The type test must come before the cast. Anything but a csc.ColorSpace compares
                 // False, even the text this value was parsed from.
                 return py::isinstance<ColorSpaceValue>(other) &&
                        v.colorSpace.ToGuid() == other.cast<const ColorSpaceValue&>().colorSpace.ToGuid();
             })
        .def("__hash__", [](const ColorSpaceValue& v) { return py::hash(Identity(v.colorSpace)); })
        .def("__repr__", Repr)
        .def("__str__", [](const ColorSpaceValue& v) { return DescribeColorSpace(v.colorSpace); })
        .def(py::pickle([](const ColorSpaceValue& v) { return State(v); },
                        [](const py::tuple& state) { return FromState(state); }));
}

}  // namespace csc_python
