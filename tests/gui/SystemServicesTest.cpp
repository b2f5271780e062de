#include "tests/support/AppHarness.h"
#include "tests/support/Environment.h"
#include "tests/support/TempDir.h"

#include "framework/gui/Application.h"
#include "framework/gui/SystemServices.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The address reaches the desktop's opener as one argument, untouched: no
// shell ever sees it, so nothing in it can run.
TEST(SystemServices, ShowURLHandsTheAddressToTheOpenerAsOneArgument)
{
    testsupport::TempDir dir;
    std::string record = dir.file("args");
    std::string opener = dir.write("bin/xdg-open",
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".tmp'\n"
        "mv '" + record + ".tmp' '" + record + "'\n");
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    // Our opener comes first; the rest of the search path is kept for the
    // commands it runs (the system's default one where none is set).
    const char* inherited = std::getenv("PATH");
    std::string rest = inherited ? inherited : "";
    if (rest.empty()) {
        char standard[256] = "";
        ::confstr(_CS_PATH, standard, sizeof standard);
        rest = standard;
    }
    // Changed before the toolkit starts and put back after it has ended.
    testsupport::EnvironmentChange env;
    env.set("PATH", dir.file("bin") + ":" + rest);
    testsupport::AppHarness app;
    fw::SetShowURLHandler({}); // the real opener, not the harness's seam

    const std::string url = "https://forum.example.org/t/x?a=1&b=$(touch " + dir.file("ran") + ");c=`id` 'q' %s";
    fw::ShowURL(url);
    ASSERT_TRUE(app.runUntil([&] { return ::access(record.c_str(), F_OK) == 0; }, 10000));
    EXPECT_EQ(testsupport::readFile(record), url + "\n");
    EXPECT_NE(::access(dir.file("ran").c_str(), F_OK), 0);
}
