#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::mutex sScratchMutex;
// Each base's scratch folder.
std::map<std::string, std::string> sScratchOf;
// This process's end of the connection on which the remover learns the
// folders.
int sRemover = -1;
// The process that made them.
pid_t sOwner = -1;

// On a normal end the folders are gone before the process is: each is empty
// by then, unless a test left something behind, which the remover takes.
void removeEmptyScratchFolders()
{
    if (::getpid() != sOwner)
        return;
    for (const auto& known : sScratchOf)
        ::rmdir(known.second.c_str());
}

// Starts the process that removes the folders named on its standard input,
// one a line, once that input ends: when this process and every child
// forked from it, which inherit the connection, have ended. It runs in a session
// of its own and is no child of this process, so neither a signal to the
// test's process group nor a runner that kills the test with its children
// reaches it.
bool startRemover()
{
    // A socket rather than a pipe: a remover that is gone makes the next
    // send fail instead of ending this process with SIGPIPE.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    // Made before the fork: the child makes only async-signal-safe calls,
    // as other threads may be running here.
    char sh[] = "/bin/sh", c[] = "-c", name[] = "velmorra-tests-remover";
    char script[] = "while IFS= read -r f; do set -- \"$@\" \"$f\"; done; "
                    "[ $# -eq 0 ] || { chmod -R u+rwx -- \"$@\"; rm -rf -- \"$@\"; } 2>/dev/null";
    char* argv[] = { sh, c, script, name, nullptr };
    char path[] = "PATH=/usr/bin:/bin";
    char* envp[] = { path, nullptr };
    const long maxFd = ::sysconf(_SC_OPEN_MAX);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setsid() < 0)
            ::_exit(1);
        if (::fork() != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || (fds[0] == 0 ? ::fcntl(0, F_SETFD, 0) : ::dup2(fds[0], 0)) < 0 || ::dup2(null, 1) < 0
            || ::dup2(null, 2) < 0)
            ::_exit(1);
        // Holding any other descriptor, this process's end above all, would
        // keep a reader waiting for its end.
        if (::close_range(3, ~0U, 0) != 0)
            for (long fd = 3; fd < maxFd; ++fd)
                ::close(static_cast<int>(fd));
        ::execve(sh, argv, envp);
        ::_exit(1);
    }
    ::close(fds[0]);
    if (child < 0) {
        ::close(fds[1]);
        return false;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    sRemover = fds[1];
    sOwner = ::getpid();
    std::atexit(removeEmptyScratchFolders);
    return true;
}

}

std::string scratchFolder(const std::string& given)
{
    std::string base = given;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::lock_guard lock(sScratchMutex);
    if (auto known = sScratchOf.find(base); known != sScratchOf.end())
        return known->second;
    if (base.find('\n') != std::string::npos || (sRemover < 0 && !startRemover()))
        return {};
    std::string folder = base + "/velmorra-tests-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return {};
    // The remover knows of it before anything goes in.
    const std::string line = folder + "\n";
    if (::send(sRemover, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())
        || ::chmod(folder.c_str(), 0755) != 0) {
        ::rmdir(folder.c_str());
        return {};
    }
    sScratchOf.emplace(base, folder);
    return folder;
}

TempDir::TempDir()
{
    const std::string scratch = scratchFolder(fs::temp_directory_path().string());
    if (scratch.empty())
        throw std::runtime_error("cannot make a scratch folder under " + fs::temp_directory_path().string());
    std::string pattern = scratch + "/velmorra-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Files are never opened through a link, not even one above the
    // temporary folder (TMPDIR may name one): tests work on its real path.
    std::error_code ec;
    fs::path real = fs::canonical(pattern, ec);
    mPath = ec ? pattern : real.string();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Make everything writable again first: tests take permissions away.
    for (auto it = fs::recursive_directory_iterator(mPath, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(mPath, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    fs::path p = fs::path(mPath) / name;
    fs::create_directories(p.parent_path());
    writeFile(p.string(), bytes);
    return p.string();
}

std::string TempDir::mkdir(const std::string& name) const
{
    fs::path p = fs::path(mPath) / name;
    fs::create_directories(p);
    return p.string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}
