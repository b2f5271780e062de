#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// The names of this process's threads besides the one that asks (none
// known where /proc cannot be read).
std::vector<std::string> otherThreads()
{
    std::vector<std::string> names;
    const std::string self = std::to_string(::gettid());
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == self)
            continue;
        std::ifstream comm(it->path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name.empty() ? it->path().filename().string() : name);
    }
    return names;
}

// Whether no other thread runs; records a failure naming them if any do.
bool expectNoOtherThread(const char* what)
{
    // A thread the toolkit has joined may still be on its way out of the
    // system for a moment: it reads nothing any more, but is still listed.
    auto others = otherThreads();
    for (int waited = 0; !others.empty() && waited < 5000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        others = otherThreads();
    }
    if (others.empty())
        return true;
    std::string names;
    for (auto& n : others)
        names += (names.empty() ? "" : ", ") + n;
    ADD_FAILURE() << "the environment is " << what << " while other threads may read it: " << names;
    return false;
}

}

EnvironmentChange::~EnvironmentChange()
{
    if (mBefore.empty())
        return;
    if (!mRaceReported)
        expectNoOtherThread("put back");
    for (auto it = mBefore.rbegin(); it != mBefore.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void EnvironmentChange::remember(const std::string& name)
{
    // Said once: each further check would wait for the same threads again.
    if (!mRaceReported)
        mRaceReported = !expectNoOtherThread("changed");
    if (std::any_of(mBefore.begin(), mBefore.end(), [&](const auto& b) { return b.first == name; }))
        return;
    const char* value = std::getenv(name.c_str());
    mBefore.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

EnvironmentChange& EnvironmentChange::set(const std::string& name, const std::string& value)
{
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
    return *this;
}

EnvironmentChange& EnvironmentChange::unset(const std::string& name)
{
    remember(name);
    ::unsetenv(name.c_str());
    return *this;
}

}
