// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "orlfile.h"

namespace {

using ORL::File;

// Counts the entries of /proc/self/fd. The total includes "." and ".." and the descriptor that
// opendir itself holds, so it is 3 above the real number. Only the difference between two calls
// has a meaning. If the folder can't be opened the result is 0.
int OpenDescriptorCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// Gives each test a fresh folder under /tmp and removes it afterwards, together with the files
// whose names were obtained from Path.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orlfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The files go first because rmdir removes only an empty folder. A file created without
        // Path would leave the folder behind. Names that were never created make unlink fail,
        // which is ignored.
        for (const std::string& path : created_) unlink(path.c_str());
        rmdir(folder_.c_str());
    }
    // Registers the name for removal and creates nothing, so it also serves for files that must
    // stay absent.
    std::string Path(const std::string& name) {
        created_.push_back(folder_ + "/" + name);
        return created_.back();
    }
    static zel::UTF16String Wide(const std::string& utf8) { return zel::string::UTF8to16(utf8); }

    std::string folder_;
    std::vector<std::string> created_;
};

TEST_F(FileTest, WriteReadAndSizeRoundTrip) {
    const std::string path = Path("data.bin");
    std::vector<std::uint8_t> data(3 * 1024 * 1024 + 17);  // several kernel transfers' worth
    // i * 7 alone repeats every 256 bytes; adding i >> 9 changes the pattern every 512 bytes, so
    // that a block written or read at the wrong place shows. Byte 0 is 0, and byte 512 is 3584 +
    // 1, which is 1 modulo 256.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7 + (i >> 9));

    {
        // The scope destroys the writer before the same path is opened for reading.
        File file;
        ASSERT_EQ(file.Create(Wide(path), File::kAccessWrite, 0, File::kCreateAlways, 1, false), 0);
        EXPECT_TRUE(file.IsOpen());
        std::uint32_t written = 0;
        ASSERT_EQ(file.Write(data.data(), std::uint32_t(data.size()), &written), 0);
        EXPECT_EQ(written, data.size());
        EXPECT_EQ(file.SizeOnDisk(), data.size());
    }

    File file;
    ASSERT_EQ(file.Create(Wide(path), File::kAccessRead, 1, File::kOpenExisting, 1, false), 0);
    EXPECT_EQ(file.SizeOnDisk(), data.size());
    // The 100 extra bytes make the request longer than the file.
    std::vector<std::uint8_t> back(data.size() + 100, 0xEE);
    std::uint32_t read = 0;
    // Asking for more than the file holds reads to its end.
    ASSERT_EQ(file.Read(back.data(), std::uint32_t(back.size()), &read), 0);
    EXPECT_EQ(read, data.size());
    // Cutting to the count read drops the 0xEE filler, so the comparison covers exactly the bytes
    // delivered.
    back.resize(read);
    EXPECT_EQ(back, data);
    // At the end, a read moves nothing and succeeds.
    ASSERT_EQ(file.Read(back.data(), 10, &read), 0);
    EXPECT_EQ(read, 0u);
}

TEST_F(FileTest, CreateAlwaysTruncatesAndReadWriteAccessWorks) {
    const std::string path = Path("truncate.bin");
    File file;
    ASSERT_EQ(file.Create(Wide(path), File::kAccessWrite, 0, File::kCreateAlways, 0, false), 0);
    // The count of bytes written is optional: null is accepted.
    ASSERT_EQ(file.Write("0123456789", 10, nullptr), 0);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.SizeOnDisk(), 0u);  // closed

    ASSERT_EQ(file.Create(Wide(path), File::kAccessRead | File::kAccessWrite, 0, File::kCreateAlways, 0, false), 0);
    EXPECT_EQ(file.SizeOnDisk(), 0u);
    ASSERT_EQ(file.Write("abc", 3, nullptr), 0);
    // Without truncation the ten digits would still be there and the size would be 10.
    EXPECT_EQ(file.SizeOnDisk(), 3u);
}

TEST_F(FileTest, OpenExistingOfAMissingFileFails) {
    File file;
    const std::string missing = Path("missing.bin");
    EXPECT_LT(file.Create(Wide(missing), File::kAccessRead, 1, File::kOpenExisting, 1, false), 0);
    EXPECT_FALSE(file.IsOpen());
    struct stat info {};
    EXPECT_NE(stat(missing.c_str(), &info), 0);  // and did not create it
    // Starts at a value other than 0, so the check below proves that the failing Read sets the
    // count.
    std::uint32_t moved = 99;
    char buffer[4];
    EXPECT_LT(file.Read(buffer, 4, &moved), 0);
    EXPECT_EQ(moved, 0u);
    EXPECT_LT(file.Write(buffer, 4, &moved), 0);
    EXPECT_EQ(file.SizeOnDisk(), 0u);
}

TEST_F(FileTest, WidePathWithNonASCIICharacters) {
    // "Größe", Japanese "日本" and U+1F3A8 (a surrogate pair in UTF-16).
    const std::string name =
        "Gr\xC3\xB6\xC3\x9F"
        "e_\xE6\x97\xA5\xE6\x9C\xAC_\xF0\x9F\x8E\xA8.png";
    const std::string path = Path(name);
    // Only the folder goes through the UTF-8 conversion. The name is spelled in UTF-16 directly,
    // so the conversion inside Create is tested against an independent spelling.
    zel::UTF16String wide = Wide(folder_ + "/");
    wide += u"Gr\u00F6\u00DFe_\u65E5\u672C_\U0001F3A8.png";
    File file;
    ASSERT_EQ(file.Create(wide, File::kAccessWrite, 0, File::kCreateAlways, 1, false), 0);
    ASSERT_EQ(file.Write("x", 1, nullptr), 0);
    file.Close();
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);  // the UTF-8 spelling of the same name
    EXPECT_EQ(info.st_size, 1);
}

TEST_F(FileTest, IllFormedWidePathsAreRefusedNotReplaced) {
    // Converting an unpaired surrogate would give U+FFFD, a different name that may exist (and
    // be truncated).
    const std::string replaced = Path("bad_\xEF\xBF\xBD.bin");
    // The two ends of the surrogate range: a high half with no low half after it, and a low half
    // with no high half before it.
    for (char16_t lone : {u'\xD800', u'\xDFFF'}) {
        zel::UTF16String wide = Wide(folder_ + "/bad_");
        wide += lone;
        wide += u".bin";
        File file;
        EXPECT_LT(file.Create(wide, File::kAccessWrite, 0, File::kCreateAlways, 0, false), 0);
        EXPECT_FALSE(file.IsOpen());
        struct stat info {};
        EXPECT_NE(stat(replaced.c_str(), &info), 0);
    }
}

TEST_F(FileTest, RefusesWhatCannotBeAFile) {
    File file;
    const zel::UTF16String path = Wide(Path("refused.bin"));
    EXPECT_LT(file.Create(path, 0, 0, File::kCreateAlways, 0, false), 0);                  // no access
    EXPECT_LT(file.Create(path, File::kAccessRead, 0, File::kCreateAlways, 0, false), 0);  // truncate unwritable
    EXPECT_LT(file.Create(path, File::kAccessWrite, 0, 77, 0, false), 0);                  // unknown creation
    EXPECT_LT(file.Create(zel::UTF16String(), File::kAccessRead, 0, File::kOpenExisting, 0, false), 0);
    zel::UTF16String embedded = path;
    // The null lands right after "/tmp/", so a path handed on as a C string would end there and
    // name another place.
    embedded.insert(embedded.begin() + 5, u'\0');
    EXPECT_LT(file.Create(embedded, File::kAccessWrite, 0, File::kCreateAlways, 0, false), 0);
    // POSIX lets a folder be opened for reading, so a successful open alone would not refuse it.
    EXPECT_LT(file.Create(Wide(folder_), File::kAccessRead, 0, File::kOpenExisting, 0, false), 0);  // a folder
    EXPECT_FALSE(file.IsOpen());
    EXPECT_LT(file.Write(nullptr, 1, nullptr), 0);
}

TEST_F(FileTest, CreateNewAndOpenAlways) {
    const zel::UTF16String path = Wide(Path("new.bin"));
    File file;
    ASSERT_EQ(file.Create(path, File::kAccessWrite, 0, File::kCreateNew, 0, false), 0);
    ASSERT_EQ(file.Write("12", 2, nullptr), 0);
    File second;
    EXPECT_LT(second.Create(path, File::kAccessWrite, 0, File::kCreateNew, 0, false), 0);
    // The object whose Create has just failed can be used again.
    ASSERT_EQ(second.Create(path, File::kAccessRead, 0, File::kOpenAlways, 0, false), 0);
    EXPECT_EQ(second.SizeOnDisk(), 2u);  // opened, not truncated
}

TEST_F(FileTest, DescriptorsAreReleased) {
    const zel::UTF16String path = Wide(Path("descriptors.bin"));
    // Taken before any File exists, as the base for the counts below.
    const int before = OpenDescriptorCount();
    {
        File file;
        ASSERT_EQ(file.Create(path, File::kAccessWrite, 0, File::kCreateAlways, 0, false), 0);
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
        // Opening again closes the first descriptor.
        ASSERT_EQ(file.Create(path, File::kAccessRead, 0, File::kOpenExisting, 0, false), 0);
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
        // A failed open leaves nothing open either.
        EXPECT_LT(file.Create(Wide(folder_ + "/absent"), File::kAccessRead, 0, File::kOpenExisting, 0, false), 0);
        // The count drops to the base, not to one above it: the file opened before was closed
        // although the new open failed.
        EXPECT_EQ(OpenDescriptorCount(), before);
        // Opened once more so that the destructor has a descriptor to release, which the count
        // after the scope checks.
        ASSERT_EQ(file.Create(path, File::kAccessRead, 0, File::kOpenExisting, 0, false), 0);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// Outside data is read only from regular files of bounded size, and never by a blocking open.
TEST_F(FileTest, ReadRegularFileReadsOnlyBoundedRegularFiles) {
    const std::string regular = Path("profile.icc");
    {
        File file;
        ASSERT_EQ(file.Create(Wide(regular), File::kAccessWrite, 0, File::kCreateAlways, 0, false), 0);
        ASSERT_EQ(file.Write("abcdef", 6, nullptr), 0);
    }
    const std::string fifo = Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // result is 0 or a negative errno value; size is the length the output vector must have
    // afterwards.
    struct Case {
        std::string path;
        std::uint64_t maxBytes;
        int result;
        std::size_t size;
    };
    // The limit is inclusive: the six-byte file passes with a limit of 6 and gives -EFBIG with 5.
    const Case cases[] = {
        {regular, 6, 0, 6},
        {regular, 5, -EFBIG, 0},
        {fifo, 1 << 20, -EINVAL, 0},         // would block for ever with a blocking open
        {"/dev/zero", 1 << 20, -EINVAL, 0},  // would never end
        {folder_, 1 << 20, -EISDIR, 0},
        {folder_ + "/absent", 1 << 20, -ENOENT, 0},
        {"", 1 << 20, -EINVAL, 0},
        {std::string("a\0b", 3), 1 << 20, -EINVAL, 0},
    };
    for (const Case& c : cases) {
        // The three old bytes show that the output is replaced, not appended to: success leaves 6
        // bytes and not 9, and failure leaves none.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ORL::ReadRegularFile(c.path, c.maxBytes, bytes), c.result) << c.path;
        EXPECT_EQ(bytes.size(), c.size) << c.path;
    }
}

}  // namespace
