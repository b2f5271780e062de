// Whatever stops the application in the middle of a run, every file is
// either exactly as it was or exactly patched: one byte, nothing else.

#include "tests/app/QueueFixtures.h"

#include "app/Startup.h"
#include "framework/core/Runtime.h"
#include "framework/gui/Application.h"
#include "tests/support/Child.h"
#include "tests/support/OwnLines.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace fw;
using testsupport::becomesTrue;

namespace {

constexpr int EntriesBefore = 20;
constexpr std::size_t VersionByte = 10 + 12 * EntriesBefore + 9;

// A tree of `files` DNG files in folders of 100, each padded with a pattern
// so that a stray write anywhere would show.
struct Tree {
    testsupport::TempDir dir;
    std::string original;
    std::vector<std::string> paths;

    explicit Tree(int files)
    {
        original = queuefixtures::dngBytes(EntriesBefore);
        for (int i = static_cast<int>(original.size()); i < 4096; ++i)
            original += static_cast<char>(i * 7 + 3);
        for (int i = 0; i < files; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "d%03d/IMG_%05d.DNG", i / 100, i);
            paths.push_back(dir.write(name, original));
        }
    }

    // Checks every file; returns how many were patched.
    int check() const
    {
        std::string patched = original;
        patched[VersionByte] = 0x01;
        int changed = 0;
        for (auto& p : paths) {
            std::string now = testsupport::readFile(p);
            if (now == patched)
                ++changed;
            else
                EXPECT_EQ(now, original) << p << " is neither as before nor exactly patched";
        }
        return changed;
    }

    bool firstPatched() const
    {
        int fd = ::open(paths.front().c_str(), O_RDONLY);
        char c = 0;
        bool done = fd >= 0 && ::pread(fd, &c, 1, VersionByte) == 1 && c == 0x01;
        if (fd >= 0)
            ::close(fd);
        return done;
    }
};

void dropTree(const std::string& root)
{
    auto w = std::dynamic_pointer_cast<Window1>(_GetImplicitWindow("Window1.Window1"));
    w->deliverDrop(make<DragItem>(std::vector<Ref<FolderItem>> { FolderItem::FromPath(root) }), 0);
}

}

TEST(CrashSafety, KilledMidRunLeavesEveryFileWholeOrPatched)
{
    Tree tree(5000);
    const testsupport::Child child = testsupport::startChild([&] {
        testsupport::AppHarness app;
        dropTree(tree.dir.path());
        app.runUntil([] { return false; }, 60000);
    });
    ASSERT_GT(child.pid, 0);
    becomesTrue([&] { return tree.firstPatched(); }, std::chrono::seconds(20));
    ::kill(child.pid, SIGKILL);
    const testsupport::ChildEnd end = testsupport::waitForEnd(child);
    ASSERT_FALSE(end.exited) << end.err;
    ASSERT_EQ(end.code, SIGKILL) << end.err;
    int patched = tree.check();
    RecordProperty("patched", patched);
    EXPECT_GT(patched, 0);
}

TEST(CrashSafety, QuitWhileTheWorkerRunsEndsPromptlyWithStatusZero)
{
    testsupport::ExpectTestDisplay();
    Tree tree(3000);
    SetStartupObserver([&tree] {
        testsupport::FailAndQuitAfter(60000);
        QTimer::singleShot(0, [&tree] {
            dropTree(tree.dir.path());
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [poll, &tree] {
                if (!tree.firstPatched())
                    return;
                poll->stop();
                auto w = _GetImplicitWindow("Window1.Window1");
                static_cast<QWidget*>(w->nativeWindow())->findChild<QAction*>("FileQuit")->trigger();
                poll->deleteLater();
            });
            poll->start(1);
        });
    });
    EXPECT_EQ(pct_main(), 0);
    SetStartupObserver({});
    int patched = tree.check();
    RecordProperty("patched", patched);
    EXPECT_GT(patched, 0);
}

// ---- The display goes away under the running program ----
//
// When the X server dies (a desktop session ends, the server crashes), Qt
// says so and calls exit(1) from inside the event loop. The program must then
// end with that status and no crash, saying at most one line of its own, and
// leave every file whole or exactly patched.

namespace {

// An X server of the test's own, on a free display; killed by its PID.
//
// Killed like that it has no chance to clean up, so it is given nothing in
// the file system to leave behind: with -displayfd it takes no lock file,
// and with -nolisten unix it makes no socket in /tmp/.X11-unix, clients
// reaching it through its abstract socket instead. Should the test process
// itself die first, the server is sent SIGTERM and ends with it.
class OwnXServer {
public:
    OwnXServer()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        char program[] = "Xvfb";
        char displayfd[] = "-displayfd", three[] = "3", nolisten[] = "-nolisten", tcp[] = "tcp", unixSocket[] = "unix";
        char screen[] = "-screen", zero[] = "0", size[] = "1280x800x24";
        // Without -noreset the server starts over whenever its last client
        // leaves, and a client that connects meanwhile is refused: the
        // test's own look at the display would race the program's start.
        char noreset[] = "-noreset";
        char* argv[] = { program, displayfd, three, nolisten, tcp, nolisten, unixSocket, screen, zero, size, noreset, nullptr };
        const pid_t parent = ::getpid();
        mPid = ::fork();
        if (mPid == 0) {
            // Only calls that are safe between fork and exec: the toolkit's
            // threads may be running in the test process.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
                ::_exit(127);
            int null = ::open("/dev/null", O_RDWR);
            if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
                ::_exit(127);
            // The display's number is written to a descriptor that survives exec.
            if (fds[1] == 3 ? ::fcntl(3, F_SETFD, 0) != 0 : ::dup2(fds[1], 3) < 0)
                ::_exit(127);
            ::execvp(program, argv);
            ::_exit(127);
        }
        ::close(fds[1]);
        if (mPid < 0) {
            ::close(fds[0]);
            return;
        }
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        char c;
        while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            mDisplay = ":" + number;
    }
    ~OwnXServer() { kill(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or "" when no server could be started.
    const std::string& display() const { return mDisplay; }

    void kill()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGKILL);
        while (::waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) { }
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

// Whether a window of that title is shown at the top level of the display.
bool windowShown(const std::string& display, const std::string& title)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool shown = false;
    if (!xcb_connection_has_error(c)) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
            xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
                auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
                bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attr);
                if (!viewable)
                    continue;
                auto* name = xcb_get_property_reply(c,
                    xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
                if (name) {
                    const char* v = static_cast<const char*>(xcb_get_property_value(name));
                    shown = std::string(v, static_cast<std::size_t>(xcb_get_property_value_length(name))) == title;
                }
                std::free(name);
            }
            std::free(tree);
        }
    }
    xcb_disconnect(c);
    return shown;
}

// Qt's words, whether its own connection or Xlib's noticed first.
const std::string QtsLine = "The X11 connection broke";
const std::string OwnLine
    = "velmorra: a library ended the program while it was running, before it finished (exit status 1)";

void expectCleanEnd(const testsupport::ChildEnd& end)
{
    EXPECT_FALSE(end.hung) << "still running 30 s after its display went away\n" << end.err;
    EXPECT_TRUE(end.exited && end.code == 1)
        << (end.exited ? "exit status " : "ended by signal ") << end.code << "\n" << end.err;
    EXPECT_NE(end.err.find(QtsLine), std::string::npos) << end.err;
    EXPECT_EQ(testsupport::ownLinesOf(end.err), std::vector<std::string> { OwnLine }) << end.err;
}

}

TEST(DisplayGoesAway, IdleProgramExitsWithStatusOneAndNoCrash)
{
    OwnXServer x;
    ASSERT_FALSE(x.display().empty()) << "no X server for the test: Xvfb (Debian package xvfb) is needed";

    testsupport::Child child = testsupport::startProgram(VELMORRA_APP_PATH, { "DISPLAY=" + x.display() });
    ASSERT_GT(child.pid, 0);

    bool shown = becomesTrue([&] { return windowShown(x.display(), "Velmorra"); }, std::chrono::seconds(20));
    x.kill();
    testsupport::ChildEnd end = testsupport::waitForEnd(child);
    ASSERT_TRUE(shown) << "the window never showed\n" << end.err;
    expectCleanEnd(end);
}

TEST(DisplayGoesAway, ProgramMidRunExitsWithStatusOneAndEveryFileWholeOrPatched)
{
    OwnXServer x;
    ASSERT_FALSE(x.display().empty()) << "no X server for the test: Xvfb (Debian package xvfb) is needed";
    Tree tree(10000);

    // The program's own main routine, on the test's X server, with the tree
    // dropped once its window is up.
    testsupport::Child child = testsupport::startChild([&] {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DISPLAY", x.display().c_str(), 1);
        SetStartupObserver([&tree] { QTimer::singleShot(0, [&tree] { dropTree(tree.dir.path()); }); });
        std::exit(pct_main());
    });
    ASSERT_GT(child.pid, 0);
    bool started = becomesTrue([&] { return tree.firstPatched(); }, std::chrono::seconds(30));
    x.kill();
    testsupport::ChildEnd end = testsupport::waitForEnd(child);
    ASSERT_TRUE(started) << "the worker never patched a file\n" << end.err;
    expectCleanEnd(end);
    int patched = tree.check();
    RecordProperty("patched", patched);
    EXPECT_LT(patched, static_cast<int>(tree.paths.size())) << "the run had ended before the display went away";
}
