// Another program works on the dropped tree while the application does:
// folders swapped for links, before the walk, during it and after it, and
// pipes named like DNG files with a program waiting on their other end.
// Whatever it does, nothing outside what the user dropped is read or written,
// and no waiting program is released.

#include "tests/app/QueueFixtures.h"
#include "tests/support/Child.h"

#include "framework/core/Scheduler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace queuefixtures;
using testsupport::AppHarness;
using testsupport::TempDir;

namespace {

// Files that must never be written: their bytes and modification time.
struct Untouchable {
    std::string path;
    std::string bytes;
    timespec mtime;
};

std::vector<Untouchable> snapshot(const std::vector<std::string>& paths)
{
    std::vector<Untouchable> out;
    for (const auto& p : paths) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        out.push_back({ p, testsupport::readFile(p), st.st_mtim });
    }
    return out;
}

void expectUntouched(const std::vector<Untouchable>& files)
{
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        struct stat st {};
        ASSERT_EQ(::stat(f.path.c_str(), &st), 0);
        EXPECT_EQ(testsupport::readFile(f.path), f.bytes);
        EXPECT_EQ(st.st_mtim.tv_sec, f.mtime.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, f.mtime.tv_nsec);
    }
}

std::vector<std::string> writeDngs(const TempDir& t, const std::string& folder, const std::string& prefix, int n)
{
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i)
        paths.push_back(t.write(folder + "/" + prefix + std::to_string(i) + ".dng", dngBytes()));
    return paths;
}

// Once the worker has started on d0, d1 is renamed and a link to a folder
// that was never dropped, holding files of d1's names, put in its place.
TEST(OtherProgram, FolderSwappedForALinkAfterTheWalk)
{
    AppHarness app;
    TempDir t;
    writeDngs(t, "top/d0", "f", 3);
    writeDngs(t, "top/d1", "f", 5);
    auto other = writeDngs(t, "other", "f", 5);
    const auto otherBefore = snapshot(other);

    fw::Scheduler::SetManual(true);
    dropPaths(app, { t.file("top") });
    ASSERT_EQ(app.paths().size(), 8u);
    ASSERT_TRUE(fw::Scheduler::Step(worker(app))); // the first file of d0 is done
    ASSERT_EQ(::rename(t.file("top/d1").c_str(), t.file("top/moved").c_str()), 0);
    ASSERT_EQ(::symlink("../other", t.file("top/d1").c_str()), 0);
    const auto movedBefore = snapshot({ t.file("top/moved/f0.dng"), t.file("top/moved/f4.dng") });
    fw::Scheduler::RunToEnd(worker(app));
    list(app).FlushView();

    const std::string failed = "open (r/w) failed";
    EXPECT_EQ(app.statuses(), (std::vector<std::string> { "ok", "ok", "ok", failed, failed, failed, failed, failed }));
    expectUntouched(otherBefore);
    expectUntouched(movedBefore);
}

// Another program, killed and collected when the test ends, however it ends
// (and with the test process, should that die first).
struct OtherProcess {
    explicit OtherProcess(const std::function<void()>& body)
        : child(testsupport::startChild(body))
    {
    }
    ~OtherProcess()
    {
        if (child.pid > 0) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, nullptr, 0);
        }
        if (child.err >= 0)
            ::close(child.err);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    testsupport::Child child;
};

// Swaps two entries of a folder, back and forth, until it is killed: a
// folder of the dropped tree and a link to a folder that was never dropped.
std::function<void()> keepExchanging(const std::string& a, const std::string& b)
{
    return [a, b] {
        for (;;)
            ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    };
}

TEST(OtherProgram, FolderExchangedForALinkWhileTheWalkAndTheWorkerRun)
{
    AppHarness app;
    TempDir t;
    for (const char* d : { "top/d0", "top/d1", "top/d2" })
        writeDngs(t, d, "f", 10);
    // The folder never dropped: d1's names, and names of its own that show
    // whether the walk ever listed it.
    auto other = writeDngs(t, "other", "f", 10);
    auto ownNames = writeDngs(t, "other", "o", 10);
    other.insert(other.end(), ownNames.begin(), ownNames.end());
    const auto otherBefore = snapshot(other);
    ASSERT_EQ(::symlink("../other", t.file("top/swap").c_str()), 0);

    {
        OtherProcess swapper(keepExchanging(t.file("top/d1"), t.file("top/swap")));
        ASSERT_GT(swapper.child.pid, 0);
        for (int round = 0; round < 30; ++round) {
            dropPaths(app, { t.file("top") });
            ASSERT_TRUE(finish(app));
        }
    }

    for (const auto& p : app.paths())
        EXPECT_EQ(p.find("/o"), std::string::npos) << p << " lies in a folder that was never dropped";
    EXPECT_GE(app.paths().size(), 20u);
    expectUntouched(otherBefore);
}

// True once the process waits in an open (of the FIFO it was given).
bool waitsInOpen(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long nr = -1;
    return in >> nr && (nr == SYS_openat || nr == SYS_open);
}

// A program that opens fifo for writing, which waits until a reader opens
// it, and then ends.
std::function<void()> writerTo(const std::string& fifo)
{
    return [fifo] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        ::_exit(fd >= 0 ? 0 : 1);
    };
}

TEST(OtherProgram, PipesWithAWriterWaitingAreNeverOpened)
{
    AppHarness app;
    TempDir t;
    std::string regular = t.write("top/a.dng", dngBytes());
    std::string inFolder = t.file("top/x.dng");
    std::string alone = t.file("alone.dng");
    for (const auto& p : { inFolder, alone })
        ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    OtherProcess writers[] = { OtherProcess(writerTo(inFolder)), OtherProcess(writerTo(alone)) };
    for (const auto& w : writers) {
        ASSERT_GT(w.child.pid, 0);
        ASSERT_TRUE(testsupport::becomesTrue([&] { return waitsInOpen(w.child.pid); }, std::chrono::seconds(5)))
            << "the writer does not wait in its open";
    }

    dropPaths(app, { t.file("top"), alone });
    ASSERT_TRUE(finish(app));
    EXPECT_EQ(app.paths(), (std::vector<std::string> { regular, inFolder, alone }));
    EXPECT_EQ(app.statuses(), (std::vector<std::string> { "ok", "open (r/w) failed", "open (r/w) failed" }));
    // "Again" does not open them either.
    app.window()->againBut()->Push();
    ASSERT_TRUE(finish(app));

    for (const auto& w : writers) {
        EXPECT_EQ(::waitpid(w.child.pid, nullptr, WNOHANG), 0) << "a waiting writer was released";
        EXPECT_TRUE(waitsInOpen(w.child.pid));
    }
}

}
