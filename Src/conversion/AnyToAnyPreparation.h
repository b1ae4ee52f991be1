// SPDX-License-Identifier: BSD-3-Clause
// What CSC::ConvertAnyToAny decides before the pixels, shared with CSC::PreparedConversion, which
// decides it once for many calls.
#pragma once

#include "CSC/ConvertAnyToAny.h"
#include "conversion/PrepareConversion.h"

namespace CSC {

// The options' own checks, and a display and view only for an OpenColorIO source.
bool OptionsFit(const ConversionOptions& options, const zel::ColorSpace& source);

// The converter for the arguments: CSC::ConvertFrame's own where it has one and no option is asked
// for; else one built with the options. converter is the cache's own handle (see
// PrepareCachedConversion).
Preparation PrepareAnyToAny(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                            const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                            const zel::ColorManagementSettings& settings, const ConversionOptions& options,
                            const ConverterHandle*& converter, zel::Guid& key);

// Equivalent colour spaces: only the pixel format changes, through the renderer.
int ChangeFrameFormat(zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat sourceFormat,
                      const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat);

}  // namespace CSC
