// SPDX-License-Identifier: BSD-3-Clause
// Files in memory through OpenImageIO: the module's readers and writers.
#pragma once

#include "imagefiles/OpenImageIOModule.h"

namespace oiiowrapper {

namespace oiio = CSC::imagefiles::oiio;

oiio::Status OpenReader(const char* plugin, const char* fileName, const std::uint8_t* bytes, std::size_t size,
                        std::unique_ptr<oiio::IReader>& reader, oiio::FileHeader& header, oiio::ColorAttributes& color,
                        std::string& error);

oiio::Status OpenWriter(const char* plugin, const char* fileName, const oiio::WriteSpec& writeSpec,
                        std::vector<std::uint8_t>& bytes, std::unique_ptr<oiio::IWriter>& writer, std::string& error);

}  // namespace oiiowrapper
