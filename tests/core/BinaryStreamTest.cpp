#include "framework/core/BinaryStream.h"

#include "framework/core/OpenWithoutLinks.h"
#include "framework/core/RuntimeException.h"
#include "tests/support/SpecialFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using fw::BinaryStream;
using fw::FolderItem;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

fw::Ref<BinaryStream> open(const std::string& path, bool write)
{
    return BinaryStream::Open(FolderItem::FromPath(path), write);
}

// The descriptor this process holds on path, or -1.
int descriptorOn(const std::string& given)
{
    // The descriptor names the file by its resolved path.
    const std::string path = std::filesystem::weakly_canonical(given).string();
    int found = -1;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (dirent* e = ::readdir(dir)) {
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path)
            found = std::atoi(e->d_name);
    }
    ::closedir(dir);
    return found;
}

TEST(BinaryStream, OpensOnlyExistingRegularFiles)
{
    TempDir dir;
    std::string folder = dir.mkdir("folder");
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    std::string socketPath = dir.file("socket");
    ASSERT_TRUE(testsupport::makeSocketFile(socketPath));

    // A link in the last place is refused whatever it names, a regular file
    // included.
    std::string regular = dir.write("regular", "abc");
    std::string linkToRegular = dir.file("link-to-regular"), linkToFifo = dir.file("link-to-fifo");
    ASSERT_EQ(::symlink(regular.c_str(), linkToRegular.c_str()), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), linkToFifo.c_str()), 0);

    // A FIFO opened for reading would wait for a writer: a hang ends the
    // process instead of the test.
    ::alarm(10);
    for (const std::string& path :
        { dir.file("missing"), folder, fifo, socketPath, std::string("/dev/null"), linkToRegular, linkToFifo }) {
        for (bool write : { true, false }) {
            SCOPED_TRACE(path + (write ? " r/w" : " read"));
            try {
                open(path, write);
                ADD_FAILURE() << "opened";
            } catch (const fw::IOException& e) {
                // Callers show their own text when the message is empty.
                EXPECT_EQ(e.Message, "");
                EXPECT_NE(e.Detail.find(path), std::string::npos) << e.Detail;
            }
        }
    }
    ::alarm(0);

    EXPECT_THROW(BinaryStream::Open(nullptr, false), fw::NilObjectException);
}

TEST(BinaryStream, ReadGivesUpToTheCountAsked)
{
    TempDir dir;
    std::string path = dir.write("f", std::string("ab\0defghij", 10));
    auto s = open(path, false);

    EXPECT_EQ(s->Read(4), std::string("ab\0d", 4));
    EXPECT_EQ(s->Position(), 4);
    EXPECT_EQ(s->Read(100), "efghij");
    EXPECT_EQ(s->Position(), 10);
    EXPECT_EQ(s->Read(5), "");
    EXPECT_EQ(s->Position(), 10);
    s->SetPosition(8);
    EXPECT_EQ(s->Read(1), "i");
    EXPECT_EQ(s->Read(0), "");
    EXPECT_THROW(s->SetPosition(-1), fw::IOException);
    EXPECT_THROW(s->Write("x"), fw::IOException); // opened for reading only
    EXPECT_EQ(readFile(path), std::string("ab\0defghij", 10));
}

// No link is followed anywhere along the path, whichever way the kernel
// lets the path be resolved.
TEST(BinaryStream, OpensNothingThroughALink)
{
    TempDir dir;
    dir.write("real/f", "abc");
    dir.write("real/sub/g", "def");
    dir.write("other/g", "xyz");
    ASSERT_EQ(::symlink(dir.file("real").c_str(), dir.file("linked").c_str()), 0);
    ASSERT_EQ(::symlink("real", dir.file("relative").c_str()), 0);
    ASSERT_EQ(::symlink("../other", dir.file("real/swapped").c_str()), 0);
    ASSERT_EQ(::symlink("f", dir.file("real/to-f").c_str()), 0);

    struct Row {
        const char* path;
        const char* content; // none: refused
    };
    const Row rows[] = {
        { "real/f", "abc" },
        { "real/sub/g", "def" },
        { "real//sub/g", "def" },
        { "linked/f", nullptr },
        { "relative/f", nullptr },
        { "real/swapped/g", nullptr },
        { "real/to-f", nullptr },
        { "real/f/g", nullptr },
        { "real/missing/g", nullptr },
    };
    for (bool oneFolderAtATime : { false, true }) {
        fw::_OpenWithoutLinksOneFolderAtATime(oneFolderAtATime);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.path) + (oneFolderAtATime ? ", one folder at a time" : ", openat2"));
            if (r.content) {
                EXPECT_EQ(open(dir.file(r.path), true)->Read(10), r.content);
            } else {
                EXPECT_THROW(open(dir.file(r.path), true), fw::IOException);
            }
        }
    }
    fw::_OpenWithoutLinksOneFolderAtATime(false);
    EXPECT_EQ(readFile(dir.file("other/g")), "xyz");
}

// The end of the file as it was at the open is no limit: a read gives what
// the file holds when it is made.
TEST(BinaryStream, ReadSeesTheFileAsItIsNow)
{
    struct Change {
        const char* name;
        std::string bytes;
        std::int64_t position;
        std::string read; // Read(100) from the position
    };
    const Change changes[] = {
        { "grown", "abcdefghij", 0, "abcdefghij" },
        { "grown, read from the old end", "abcdefghij", 3, "defghij" },
        { "cut", "ab", 0, "ab" },
        { "cut before the position", "a", 2, "" },
        { "emptied", "", 0, "" },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.write("f", "abc");
        auto s = open(path, false);
        testsupport::writeFile(path, c.bytes); // the same file, in place
        s->SetPosition(c.position);
        EXPECT_EQ(s->Read(100), c.read);
        EXPECT_EQ(s->Position(), c.position + static_cast<std::int64_t>(c.read.size()));
    }
}

TEST(BinaryStream, WriteOverwritesInPlaceAtA64BitPosition)
{
    TempDir dir;
    std::string path = dir.write("f", "abcdef");
    auto s = open(path, true);

    s->SetPosition(2);
    s->Write("XY");
    EXPECT_EQ(s->Position(), 4);
    EXPECT_EQ(readFile(path), "abXYef");

    // Past 4 GiB: the file is sparse, so this costs nothing.
    const std::int64_t far = (std::int64_t(5) << 30) + 3;
    s->SetPosition(far);
    s->Write("Z");
    EXPECT_EQ(s->Position(), far + 1);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, far + 1);
    s->SetPosition(far);
    EXPECT_EQ(s->Read(10), "Z");
    s->SetPosition(0);
    EXPECT_EQ(s->Read(6), "abXYef");
}

TEST(BinaryStream, CloseAndReleaseFreeTheDescriptor)
{
    TempDir dir;
    std::string path = dir.write("f", "abc");

    auto closed = open(path, true);
    int fd = descriptorOn(path);
    ASSERT_GE(fd, 0);
    closed->Close();
    EXPECT_FALSE(closed->IsOpen());
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_NO_THROW(closed->Close());
    EXPECT_THROW(closed->Read(1), fw::IOException);
    EXPECT_THROW(closed->Write("x"), fw::IOException);

    auto released = open(path, true);
    fd = descriptorOn(path);
    ASSERT_GE(fd, 0);
    released.reset();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(descriptorOn(path), -1);
}

}
