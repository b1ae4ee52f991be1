// SPDX-License-Identifier: BSD-3-Clause
#include "CSC/OCIOConfiguration.h"

#include "ocioprovider.h"

namespace CSC {

int GetOCIOConfigurationContents(const std::string& configuration, OCIOConfigurationContents& contents) {
    const zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    OCIOConfigurationNames names;
    if (provider->ListNames(configuration, names) != 0) return kResultProviderFailed;
    OCIOConfigurationContents listed;
    listed.path = std::move(names.path);
    listed.colorSpaces = std::move(names.colorSpaces);
    for (OCIOConfigurationNames::Display& display : names.displays)
        listed.displays.push_back({std::move(display.name), std::move(display.views)});
    contents = std::move(listed);
    return kResultSuccess;
}

int OCIODisplayViewColorSpace(const std::string& configuration, const std::string& display, const std::string& view,
                              zel::ColorSpace& colorSpace) {
    const zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) return kResultProviderFailed;
    std::string name;
    const int found = provider->DisplayViewColorSpace(configuration, display, view, name);
    if (found == ocioprovider::kOCIOErrorNoDisplayView) return kResultNoOCIODisplayView;
    if (found != 0) return kResultProviderFailed;
    colorSpace = zel::ColorSpace::OCIO(configuration, name);
    return kResultSuccess;
}

}  // namespace CSC
