#include "tests/support/Child.h"
#include "tests/support/OwnLines.h"

#include "app/Startup.h"
#include "framework/core/Runtime.h"
#include "framework/gui/Application.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void exitInStartUpRoutine()
{
    fw::RuntimeInit();
    pct_initialize();
    fw::_RunFrameworkInitialization([] { std::exit(3); });
}

void exitInEventLoop()
{
    fw::SetStartupObserver([] { QTimer::singleShot(0, [] { std::exit(4); }); });
    std::exit(pct_main());
}

void exitAfterEventLoop()
{
    fw::SetStartupObserver([] {
        // Run before the toolkit's tear-down, which was registered earlier.
        fw::RuntimeAtExit([] { std::exit(5); });
        QTimer::singleShot(0, fw::QuitApplication);
    });
    std::exit(pct_main());
}

}

// A library's exit() anywhere from the toolkit's start to its tear-down ends
// the program at once with that status, and the program's one line says how
// far it had come.
TEST(LibraryExit, LineSaysHowFarTheProgramHadCome)
{
    struct Case {
        const char* when;
        void (*body)();
        int status;
        std::string line;
    };
    const Case cases[] = {
        { "in the start-up routine", exitInStartUpRoutine, 3,
            "velmorra: a library ended the program while it was starting up, before it finished (exit status 3)" },
        { "in the event loop", exitInEventLoop, 4,
            "velmorra: a library ended the program while it was running, before it finished (exit status 4)" },
        { "after the event loop", exitAfterEventLoop, 5,
            "velmorra: a library ended the program while it was closing, before it finished (exit status 5)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        testsupport::ChildEnd end = testsupport::waitForEnd(testsupport::startChild(c.body));
        EXPECT_TRUE(end.exited && end.code == c.status)
            << (end.exited ? "exit status " : "ended by signal ") << end.code << "\n" << end.err;
        EXPECT_EQ(testsupport::ownLinesOf(end.err), std::vector<std::string> { c.line }) << end.err;
    }
}
