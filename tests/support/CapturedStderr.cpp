#include "tests/support/CapturedStderr.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace testsupport {

namespace {

// The descriptor stderr had before the capture, and the file it goes to.
int sSaved = -1;
std::string sFile;

}

void captureStderr()
{
    if (sSaved >= 0) {
        ADD_FAILURE() << "stderr is captured already";
        return;
    }
    const std::string scratch = scratchFolder(std::filesystem::temp_directory_path().string());
    std::string name = scratch + "/captured-stderr-XXXXXX";
    const int fd = scratch.empty() ? -1 : ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "cannot capture stderr: no file for it: " << std::strerror(errno);
        return;
    }
    std::fflush(nullptr);
    sSaved = ::dup(2);
    ::dup2(fd, 2);
    ::close(fd);
    sFile = name;
}

std::string capturedStderr()
{
    if (sSaved < 0)
        return {};
    std::fflush(nullptr);
    ::dup2(sSaved, 2);
    ::close(sSaved);
    sSaved = -1;
    std::string out = readFile(sFile);
    ::unlink(sFile.c_str());
    return out;
}

}
