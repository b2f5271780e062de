#include "framework/core/Runtime.h"

#include "tests/support/Child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// An exit handler registered after the guard was first armed: exit runs it
// before the guard's handler, so it shows whether arming again registered the
// guard's handler anew.
void sayLaterHandlerRan(int, void*)
{
    fw::RuntimeWriteStderrNow("later handler ran\n");
}

struct LibraryExit {
    const char* name;
    bool armed;
    fw::RunStage stage;
    int status;   // given to exit()
    int seen;     // the status the parent sees
    std::string err;
};

}

// While armed, a library's exit() says in one line what the program was
// doing and with what status it ends, and leaves with that status; the
// guard's handler is registered once, however often it is armed, so that a
// handler registered after the first arming still runs first. Disarmed,
// exit() is an ordinary one.
TEST(LibraryExitGuard, SaysWhatTheProgramWasDoingAndEndsWithTheStatusGiven)
{
    const std::string later = "later handler ran\n";
    const LibraryExit cases[] = {
        { "starting up", true, fw::RunStage::Starting, 3, 3,
            later + "velmorra: a library ended the program while it was starting up, before it finished (exit status 3)\n" },
        { "running", true, fw::RunStage::Running, 1, 1,
            later + "velmorra: a library ended the program while it was running, before it finished (exit status 1)\n" },
        { "closing", true, fw::RunStage::Closing, -1, 255,
            later + "velmorra: a library ended the program while it was closing, before it finished (exit status 255)\n" },
        { "disarmed", false, fw::RunStage::Running, 5, 5, later },
    };
    for (const LibraryExit& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ChildEnd end = testsupport::waitForEnd(testsupport::startChild([&c] {
            fw::RuntimeInit();
            ASSERT_TRUE(fw::RuntimeArmLibraryExitGuard());
            ASSERT_EQ(::on_exit(sayLaterHandlerRan, nullptr), 0);
            // As a process that runs the program again and again does.
            for (int run = 0; run < 100; ++run) {
                fw::RuntimeDisarmLibraryExitGuard();
                fw::RuntimeArmLibraryExitGuard();
            }
            if (!c.armed)
                fw::RuntimeDisarmLibraryExitGuard();
            fw::RuntimeSetRunStage(c.stage);
            std::exit(c.status);
        }));
        EXPECT_TRUE(end.exited && end.code == c.seen)
            << (end.exited ? "exit status " : "ended by signal ") << end.code << "\n" << end.err;
        EXPECT_EQ(end.err, c.err);
    }
}
