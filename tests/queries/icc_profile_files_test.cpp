// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CSC/ICCProfileFiles.h"
#include "krow.h"
#include "support/scratch_directory.h"

namespace {

constexpr int kBadArgument = static_cast<int>(0xA00F000Eu);

std::vector<std::uint8_t> ProfileBytes(const KROW::ProfileHandle& profile) {
    const auto colorSpace = KROW::KROProfileToColorSpace(profile);
    const auto* bytes = colorSpace->iccProfile->data();
    return std::vector<std::uint8_t>(bytes, bytes + colorSpace->iccProfile->size());
}

// A profile read from a file is the colour space the engine gives for the same bytes, so the same
// profile embedded elsewhere is the same colour space (equal Guids).
TEST(ReadICCProfileFile, AProfileFileIsTheEngineColourSpaceOfItsBytes) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    for (KROW::ProfileHandle (*builtIn)() : {KROW::GetImageP3KROProfile, KROW::GetRec2100PQKROProfile}) {
        const zel::ColorSpace expected = *KROW::KROProfileToColorSpace(builtIn());
        const std::string path = scratch.Write("profile.icc", ProfileBytes(builtIn()));
        zel::ColorSpace read;
        std::string message;
        ASSERT_EQ(CSC::ReadICCProfileFile(path, read, message), 0) << message;
        EXPECT_TRUE(read.IsICC());
        EXPECT_EQ(read.identifier, expected.identifier);  // the profile's description
        EXPECT_EQ(read.ToGuid(), expected.ToGuid()) << expected.identifier;
    }
}

// Every kind of file that is no profile is refused at once with a code and a message that names
// it, and the colour space the caller had is left alone.
TEST(ReadICCProfileFile, RefusesWhatIsNoProfileFile) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::vector<std::uint8_t> noise(4096, 0x5A);
    std::vector<std::uint8_t> truncated = ProfileBytes(KROW::GetSRGBKroProfile());
    truncated.resize(100);  // shorter than the 128-byte header
    struct Case {
        std::string path;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {scratch.Path("missing.icc"), -ENOENT, "No such file"},
        {scratch.Directory("folder.icc"), -EISDIR, "is a directory"},
        // Neither blocks: a FIFO without a writer, a device that never ends.
        {scratch.Fifo("pipe.icc"), -EINVAL, "not a regular file"},
        {"/dev/zero", -EINVAL, "not a regular file"},
        {scratch.Sparse("huge.icc", CSC::kMaxICCProfileFileBytes + 1), -EFBIG, "larger than 64 MiB"},
        // At the limit it is read, and then found to be no profile.
        {scratch.Sparse("large.icc", CSC::kMaxICCProfileFileBytes), kBadArgument, "not an ICC profile"},
        {scratch.Write("empty.icc", std::string()), kBadArgument, "is empty"},
        {scratch.Write("noise.icc", noise), kBadArgument, "not an ICC profile"},
        {scratch.Write("short.icc", truncated), kBadArgument, "not an ICC profile"},
        {"", -EINVAL, "needs a file name"},
    };
    const zel::ColorSpace before = zel::ColorSpace::Model("BT.709");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        zel::ColorSpace colorSpace = before;
        std::string message;
        EXPECT_EQ(CSC::ReadICCProfileFile(c.path, colorSpace, message), c.code);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_EQ(colorSpace.ToGuid(), before.ToGuid());
    }
}

// The description the profile holds (the built-in profiles are written with theirs), whatever the
// colour space is named (a PNG chunk names it); nothing for colour spaces that are no usable profile.
TEST(ICCProfileDescription, TheProfilesOwnDescription) {
    const struct {
        KROW::ProfileHandle (*profile)();
        const char* description;
    } cases[] = {{KROW::GetRec2100PQKROProfile, "Rec2100 PQ"}, {KROW::GetImageP3KROProfile, "Image P3"}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = ProfileBytes(c.profile());
        EXPECT_EQ(CSC::ICCProfileDescription(zel::ColorSpace::ICC(bytes.data(), bytes.size(), "renamed")),
                  c.description);
    }
    const std::vector<std::uint8_t> noise(512, 0x5A);
    for (const zel::ColorSpace& none :
         {zel::ColorSpace(), zel::ColorSpace::Model("BT.709"), zel::ColorSpace::OCIO("", "ACEScg"),
          zel::ColorSpace::ICC(noise.data(), noise.size(), "noise")})
        EXPECT_EQ(CSC::ICCProfileDescription(none), "") << none.identifier;
}

}  // namespace
