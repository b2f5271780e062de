#include "tests/support/Child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

Child startProgram(const char* program, const std::vector<std::string>& env)
{
    std::vector<std::string> all = env;
    for (const char* name : { "HOME", "XDG_RUNTIME_DIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
        if (const char* v = std::getenv(name))
            all.push_back(std::string(name) + "=" + v);
    std::vector<char*> envp;
    for (auto& e : all)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = { path.data(), nullptr };

    Child child;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    int spawned = ::posix_spawn(&child.pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "cannot start " << program << ": " << spawned;
        return Child {};
    }
    child.err = fds[0];
    return child;
}

Child startChild(const std::function<void()>& body)
{
    Child child;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return child;
    }
    const pid_t parent = ::getpid();
    child.pid = ::fork();
    if (child.pid == 0) {
        // A test process that is killed takes its child with it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(1);
        ::dup2(fds[1], 2);
        rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child.pid < 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "fork: " << errno;
        return Child {};
    }
    child.err = fds[0];
    return child;
}

ChildEnd waitForEnd(const Child& child, std::chrono::seconds limit)
{
    ChildEnd out;
    if (child.pid < 0)
        return out;
    int status = 0;
    bool open = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto readSome = [&] {
        char buf[4096];
        ssize_t n = ::read(child.err, buf, sizeof buf);
        if (n > 0)
            out.err.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            open = false;
    };
    for (;;) {
        pollfd p { child.err, POLLIN, 0 };
        if (!open)
            ::usleep(10000);
        else if (::poll(&p, 1, 10) > 0)
            readSome();
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            out.hung = true;
            ::kill(child.pid, SIGKILL);
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) { }
            break;
        }
    }
    // What is left once it ended; anything that inherited the pipe and
    // still holds it open must not keep the test waiting.
    ::fcntl(child.err, F_SETFL, O_NONBLOCK);
    while (open)
        readSome();
    ::close(child.err);
    out.exited = WIFEXITED(status);
    out.code = out.exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    return out;
}

bool becomesTrue(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ::usleep(1000);
    }
    return true;
}

}
