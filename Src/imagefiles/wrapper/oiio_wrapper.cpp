// SPDX-License-Identifier: BSD-3-Clause
// The OpenImageIO wrapper module: the only code that links OpenImageIO. libcsc opens it the first
// time a file of a format other than PNG is read or written, and takes its one entry point.
#include "files.h"

namespace oiiowrapper {
namespace {

class Module final : public oiio::IModule {
public:
    oiio::Status OpenReader(const char* plugin, const char* fileName, const std::uint8_t* bytes, std::size_t size,
                            std::unique_ptr<oiio::IReader>& reader, oiio::FileHeader& header,
                            oiio::ColorAttributes& color, std::string& error) override {
        return oiiowrapper::OpenReader(plugin, fileName, bytes, size, reader, header, color, error);
    }
    oiio::Status OpenWriter(const char* plugin, const char* fileName, const oiio::WriteSpec& writeSpec,
                            std::vector<std::uint8_t>& bytes, std::unique_ptr<oiio::IWriter>& writer,
                            std::string& error) override {
        return oiiowrapper::OpenWriter(plugin, fileName, writeSpec, bytes, writer, error);
    }
};

}  // namespace
}  // namespace oiiowrapper

extern "C" CSC::imagefiles::oiio::IModule* csc_openimageio_module_v1() {
    static oiiowrapper::Module module;
    return &module;
}
