// SPDX-License-Identifier: BSD-3-Clause
// csc.names, csc.aliases, csc.ocio_configuration and csc.display_view_space: the vocabulary of
// colour spaces.
#include <pybind11/stl.h>

#include "CSC/CSC.h"
#include "CSC/OCIOConfiguration.h"
#include "bindings.h"
#include "color_space_value.h"
#include "failure.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// Answers questions about colour-space names: what the aliases stand for, what an OpenColorIO
// configuration offers and which colour space a display's view ends in. Each call asks the library
// afresh and builds new Python objects, so changing a returned dict affects no later call. A
// result code other than 0 becomes a Failure that carries the code, with a kind that tells an
// unreadable configuration from an unknown display or view.
py::dict Aliases() {
    py::dict aliases;
    for (const CSC::ColorSpaceAlias& alias : CSC::ColorSpaceAliases())
        aliases[alias.alias] = (alias.ocio ? "ocio:" : "") + std::string(alias.name);
    return aliases;
}

// An empty name is passed to the library as it is and left out of the error message. contents is
// read only once the result is known to be 0.
py::dict OCIOConfiguration(const std::string& configuration) {
    CSC::OCIOConfigurationContents contents;
    const int result = CSC::GetOCIOConfigurationContents(configuration, contents);
    if (result != 0)
        throw Failure(FailureKind::kConversionError,
                      "cannot read the OpenColorIO configuration" +
                          (configuration.empty() ? std::string() : " " + configuration) + ": " + Explained(result),
                      result);
    py::dict displays;
    // The views keep the library's order, which callers rely on to find the default view first.
    for (const CSC::OCIODisplay& display : contents.displays) displays[display.name.c_str()] = display.views;
    py::dict answer;
    answer["path"] = contents.path;
    answer["color_spaces"] = contents.colorSpaces;
    answer["displays"] = displays;
    return answer;
}

// Python gives the configuration last, but the library takes it first. All three are strings, so a
// mix-up here would still compile.
py::object DisplayViewSpace(const std::string& display, const std::string& view, const std::string& configuration) {
    zel::ColorSpace colorSpace;
    const int result = CSC::OCIODisplayViewColorSpace(configuration, display, view, colorSpace);
    if (result != 0)
        throw Failure(
            FailureKind::kColorSpaceError,
            "no colour space for the view '" + view + "' of the display '" + display + "': " + Explained(result),
            result);
    return ColorSpaceObject(colorSpace);
}

}  // namespace

// The functions differ in how they fail: ocio_configuration raises a conversion error,
// display_view_space a colour-space error.
void RegisterNames(py::module_& module) {
    module.def(
        "names", [] { return zel::PredefinedColorSpaceNames(); },
        R"(names() -> list of str

The predefined colour-space names, as csc.ColorSpace and every call that takes a colour space
accept them (and as `csc names` lists them).)");
    module.def("aliases", Aliases, R"(aliases() -> dict

The common names of colour spaces that are not their predefined names, each to what it stands for:
{"Rec.2020": "BT.2020 RGB Full", "ACEScg": "ocio:ACEScg", ...} (as `csc names --aliases` lists
them). Names and aliases are taken in any case.)");
    module.def("ocio_configuration", OCIOConfiguration, py::arg("configuration") = "",
               R"(ocio_configuration(configuration="") -> dict

What an OpenColorIO configuration offers: {"path": its file, "color_spaces": [names],
"displays": {display: [views, the default first]}}. configuration is a file, or "" for the
default ($OCIO, else the one installed with the library). Raises csc.ConversionError when it
cannot be read.)");
    module.def("display_view_space", DisplayViewSpace, py::arg("display"), py::arg("view"),
               py::arg("configuration") = "",
               R"(display_view_space(display, view, configuration="") -> csc.ColorSpace

The OpenColorIO colour space a display's view ends in: the destination that keeps the display's
own code values in csc.convert(..., display=display, view=view). Raises csc.ColorSpaceError for
a display or view the configuration does not have.)");
}

}  // namespace csc_python
