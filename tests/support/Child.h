#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A child process started by a test, and the read end of its stderr.
struct Child {
    pid_t pid = -1;
    int err = -1;
};

// How a child ended, and all it wrote to stderr.
struct ChildEnd {
    bool exited = false; // by exit(), not by a signal
    int code = -1;       // the exit status, or the signal that ended it
    bool hung = false;   // still running when the time was up, and killed
    std::string err;
};

// Runs program with env as its whole environment, but for what Qt and the
// sanitizers read from this process's own (HOME, XDG_RUNTIME_DIR and the
// sanitizers' options); stdin and stdout are /dev/null. A program that
// cannot be started is a test failure and gives pid -1.
Child startProgram(const char* program, const std::vector<std::string>& env);

// Runs body in a forked child, with stderr captured and no core file
// written; the child ends with status 0 when body returns, and is killed
// when the test process ends first.
Child startChild(const std::function<void()>& body);

// Asks pred again and again, for up to limit; whether it came true.
bool becomesTrue(const std::function<bool()>& pred, std::chrono::milliseconds limit);

// Waits for the child to end, reading its stderr meanwhile. A child still
// running after limit is killed and counts as hung.
ChildEnd waitForEnd(const Child& child, std::chrono::seconds limit = std::chrono::seconds(30));

}
