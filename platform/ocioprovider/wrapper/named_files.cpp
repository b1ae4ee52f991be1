// SPDX-License-Identifier: BSD-3-Clause
// The files a configuration names, checked before OpenColorIO reads any of them.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "configuration.h"

namespace ociowrapper {
namespace {

// Every FileTransform in transform, through groups.
void CollectFiles(const OCIO::ConstTransformRcPtr& transform, std::vector<std::string>& files) {
    // A colour space, look or view transform may define only one direction; the other one arrives
    // here as null.
    if (!transform) return;
    // Groups can nest, so this recurses and appends in order: a group of file a and a group
    // holding file b yields a, then b.
    if (auto group = std::dynamic_pointer_cast<const OCIO::GroupTransform>(transform)) {
        for (int i = 0; i < group->getNumTransforms(); ++i) CollectFiles(group->getTransform(i), files);
    } else if (auto file = std::dynamic_pointer_cast<const OCIO::FileTransform>(transform)) {
        if (file->getSrc() && *file->getSrc()) files.push_back(file->getSrc());
    }
}

// Gathers from all four kinds of object that can carry transforms, and in both directions, since a
// processor may need either one. The _ALL arguments include inactive colour spaces and named
// transforms. A file used twice is listed twice, which only costs a second check.
std::vector<std::string> NamedFiles(const OCIO::Config& config) {
    std::vector<std::string> files;
    for (int i = 0; i < config.getNumColorSpaces(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL); ++i) {
        const char* name = config.getColorSpaceNameByIndex(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL, i);
        if (OCIO::ConstColorSpaceRcPtr space = config.getColorSpace(name)) {
            CollectFiles(space->getTransform(OCIO::COLORSPACE_DIR_TO_REFERENCE), files);
            CollectFiles(space->getTransform(OCIO::COLORSPACE_DIR_FROM_REFERENCE), files);
        }
    }
    for (int i = 0; i < config.getNumNamedTransforms(OCIO::NAMEDTRANSFORM_ALL); ++i) {
        if (auto named = config.getNamedTransform(config.getNamedTransformNameByIndex(OCIO::NAMEDTRANSFORM_ALL, i))) {
            CollectFiles(named->getTransform(OCIO::TRANSFORM_DIR_FORWARD), files);
            CollectFiles(named->getTransform(OCIO::TRANSFORM_DIR_INVERSE), files);
        }
    }
    for (int i = 0; i < config.getNumLooks(); ++i) {
        if (OCIO::ConstLookRcPtr look = config.getLook(config.getLookNameByIndex(i))) {
            CollectFiles(look->getTransform(), files);
            CollectFiles(look->getInverseTransform(), files);
        }
    }
    for (int i = 0; i < config.getNumViewTransforms(); ++i) {
        if (auto view = config.getViewTransform(config.getViewTransformNameByIndex(i))) {
            CollectFiles(view->getTransform(OCIO::VIEWTRANSFORM_DIR_TO_REFERENCE), files);
            CollectFiles(view->getTransform(OCIO::VIEWTRANSFORM_DIR_FROM_REFERENCE), files);
        }
    }
    return files;
}

// Why path cannot be read safely, or empty. stat follows links to what would be opened, and
// never blocks, whatever the file is.
std::string UnsafeFile(const std::string& path) {
    struct stat status {};
    // A path that cannot be examined gives no objection here; the empty result means only that no
    // reason for refusal was found.
    if (stat(path.c_str(), &status) != 0) return {};
    if (!S_ISREG(status.st_mode))
        return "it names \"" + path + "\", which is not a regular file (a device, a FIFO, a socket or a folder)";
    // The limit itself is allowed: 128 MiB is 134217728 bytes, and a file one byte larger is
    // refused.
    if (std::uint64_t(status.st_size) > kMaxNamedFileBytes)
        return "it names \"" + path + "\", which is larger than " + std::to_string(kMaxNamedFileBytes >> 20) + " MiB";
    return {};
}

}  // namespace

// Search paths are checked first, then the files found through them, and the first reason met is
// returned. It looks at the file system anew on each call and keeps nothing, so callers can repeat
// it to notice files that changed.
std::string FindUnsafeNamedFile(const OCIO::Config& config) {
    const OCIO::ConstContextRcPtr context = config.getCurrentContext();
    if (!context) return {};
    for (int i = 0; i < context->getNumSearchPaths(); ++i) {
        // Context variables are expanded first, because only the expanded text shows whether the
        // folder is absolute.
        const std::string folder = context->resolveStringVar(context->getSearchPath(i));
        std::string absolute = folder;
        // stat would resolve a relative folder against the process's current directory, so the
        // configuration's working folder is put in front: "luts" with "/show/cfg" becomes
        // "/show/cfg/luts".
        if (!folder.empty() && folder[0] != '/' && context->getWorkingDir() && *context->getWorkingDir())
            absolute = std::string(context->getWorkingDir()) + "/" + folder;
        struct stat status {};
        // A folder that does not exist passes; only something that exists and is not a folder is
        // refused.
        if (stat(absolute.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            return "its search path \"" + folder + "\" is not a folder";
    }
    for (const std::string& file : NamedFiles(config)) {
        std::string found;
        try {
            // Yields the full path of the file found, which is what must be examined; the name in
            // the configuration may be relative or hold variables.
            found = context->resolveFileLocation(file.c_str());
        } catch (const std::exception&) {
            continue;  // not found: OpenColorIO refuses what needs it
        }
        const std::string why = UnsafeFile(found);
        if (!why.empty()) return why;
    }
    return {};
}

}  // namespace ociowrapper
