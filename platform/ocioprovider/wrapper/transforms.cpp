// SPDX-License-Identifier: BSD-3-Clause
#include "transforms.h"

#include <cstring>

namespace ociowrapper {
namespace {

// OpenColorIO's own way from the ACES interchange to CIE XYZ D65.
constexpr const char* kACESToXYZD65 = "UTILITY - ACES-AP0_to_CIE-XYZ-D65_BFD";

// An interchange end as a colour space of its configuration, with the built-in to go between
// that colour space and XYZ D65 when it is the ACES one.
struct Interchange {
    // Holds the role's name rather than the space behind it; OpenColorIO accepts a role where it
    // expects a colour space.
    std::string colorSpace;
    bool throughACES = false;
};

// The display role is preferred because its space is XYZ D65 already. The scene role is ACES and
// needs the extra built-in step. With neither role, interchange is left untouched.
bool FindInterchange(const OCIO::Config& config, Interchange& interchange) {
    if (config.hasRole(OCIO::ROLE_INTERCHANGE_DISPLAY)) {
        interchange = {OCIO::ROLE_INTERCHANGE_DISPLAY, false};
        return true;
    }
    if (config.hasRole(OCIO::ROLE_INTERCHANGE_SCENE)) {
        interchange = {OCIO::ROLE_INTERCHANGE_SCENE, true};
        return true;
    }
    return false;
}

// Forward runs from ACES to XYZ. BuildProcessor uses the inverse at the source end and forward at
// the destination end.
OCIO::BuiltinTransformRcPtr ACESToXYZ(OCIO::TransformDirection direction) {
    OCIO::BuiltinTransformRcPtr builtin = OCIO::BuiltinTransform::Create();
    builtin->setStyle(kACESToXYZD65);
    builtin->setDirection(direction);
    return builtin;
}

// The comparison is exact, so a view whose name differs only in case is not found.
bool Contains(const OCIO::Config& config, OCIO::ViewType type, const char* display, const std::string& view) {
    for (int i = 0; i < config.getNumViews(type, display); ++i)
        if (view == config.getView(type, display, i)) return true;
    return false;
}

}  // namespace

// A view may be defined by the display itself or shared between displays, and the two kinds are
// listed apart, so both are searched.
bool HasDisplayView(const OCIO::Config& config, const std::string& display, const std::string& view) {
    if (display.empty() || view.empty() || config.getDisplayAllByName(display.c_str()) < 0) return false;
    return Contains(config, OCIO::VIEW_DISPLAY_DEFINED, display.c_str(), view) ||
           Contains(config, OCIO::VIEW_SHARED, display.c_str(), view);
}

// Empty when the configuration gives no name. The marker for a view that uses its display's name
// is replaced by that name, so the result can serve as the source of a further conversion.
std::string DisplayViewColorSpace(const OCIO::Config& config, const std::string& display, const std::string& view) {
    const char* name = config.getDisplayViewColorSpaceName(display.c_str(), view.c_str());
    if (!name) return {};
    if (std::strcmp(name, OCIO::OCIO_VIEW_USE_DISPLAY_NAME) == 0) return display;
    return name;
}

OCIO::ConstProcessorRcPtr BuildProcessor(const RequestEnd& source, const RequestEnd& destination, bool sameConfig,
                                         const std::string& display, const std::string& view, int& status) {
    // Set to failure first, so the early returns need to set status only for a more specific
    // reason. It becomes 0 only with a processor in hand.
    status = ocioprovider::kOCIOErrorNoTransform;
    // Either name alone counts as a rendering; HasDisplayView then refuses the empty one, and the
    // request fails rather than being converted without its view.
    const bool rendered = !display.empty() || !view.empty();
    // The plain case, as OpenColorIO's own tools build it.
    if (!rendered && !source.interchange && !destination.interchange) {
        if (!source.config->getColorSpace(source.name.c_str()) ||
            !destination.config->getColorSpace(destination.name.c_str()))
            return nullptr;
        OCIO::ConstProcessorRcPtr processor =
            sameConfig ? source.config->getProcessor(source.name.c_str(), destination.name.c_str())
                       : OCIO::Config::GetProcessorFromConfigs(source.config, source.name.c_str(), destination.config,
                                                               destination.name.c_str());
        if (processor) status = 0;
        return processor;
    }

    // The steps are appended in the order the pixels go through them: XYZ to ACES if needed, the
    // rendering, the conversion to the destination, then ACES to XYZ if needed.
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    std::string from = source.name;
    if (source.interchange) {
        Interchange interchange;
        if (!FindInterchange(*source.config, interchange)) {
            status = ocioprovider::kOCIOErrorNoInterchange;
            return nullptr;
        }
        if (interchange.throughACES) group->appendTransform(ACESToXYZ(OCIO::TRANSFORM_DIR_INVERSE));
        // from names the space the pixels are in after the steps appended so far.
        from = interchange.colorSpace;
    } else if (!source.config->getColorSpace(from.c_str())) {
        return nullptr;
    }

    std::string to = destination.name;
    // Only remembered here, because the step itself has to come after the conversion to the
    // destination.
    bool toThroughACES = false;
    if (destination.interchange) {
        Interchange interchange;
        if (!FindInterchange(*destination.config, interchange)) {
            status = ocioprovider::kOCIOErrorNoInterchange;
            return nullptr;
        }
        to = interchange.colorSpace;
        toThroughACES = interchange.throughACES;
    } else if (!destination.config->getColorSpace(to.c_str())) {
        return nullptr;
    }

    if (rendered) {
        if (!HasDisplayView(*source.config, display, view)) {
            status = ocioprovider::kOCIOErrorNoDisplayView;
            return nullptr;
        }
        OCIO::DisplayViewTransformRcPtr rendering = OCIO::DisplayViewTransform::Create();
        rendering->setSrc(from.c_str());
        rendering->setDisplay(display.c_str());
        rendering->setView(view.c_str());
        group->appendTransform(rendering);
        // The rendering leaves the pixels in the view's own colour space, so the conversion below
        // must start there and not at the source.
        from = DisplayViewColorSpace(*source.config, display, view);
    }

    if (sameConfig) {
        OCIO::ColorSpaceTransformRcPtr onward = OCIO::ColorSpaceTransform::Create();
        onward->setSrc(from.c_str());
        onward->setDst(to.c_str());
        group->appendTransform(onward);
    } else {
        // The group is finally built by the source configuration, which does not know the
        // destination's names. The conversion is therefore worked out across both configurations
        // and added as plain transforms.
        OCIO::ConstProcessorRcPtr across =
            OCIO::Config::GetProcessorFromConfigs(source.config, from.c_str(), destination.config, to.c_str());
        if (!across) return nullptr;
        group->appendTransform(across->createGroupTransform());
    }
    // Must stay last: until the conversion above has run, the pixels are not in the destination's
    // ACES space.
    if (toThroughACES) group->appendTransform(ACESToXYZ(OCIO::TRANSFORM_DIR_FORWARD));

    OCIO::ConstProcessorRcPtr processor = source.config->getProcessor(group);
    if (processor) status = 0;
    return processor;
}

}  // namespace ociowrapper
