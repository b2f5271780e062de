#include "framework/core/OpenWithoutLinks.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fw {

static long openat2(const char* path, int flags)
{
    open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd;
    do
        fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Whether openat2 is there is asked once, on the root: an old kernel says
// ENOSYS, and a sandbox that filters the call out may say EPERM, which on a
// real file would mean something else.
static bool haveOpenat2()
{
    long fd = openat2("/", O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(static_cast<int>(fd));
    return true;
}

static std::atomic<bool> sOneFolderAtATime = false;

void _OpenWithoutLinksOneFolderAtATime(bool on)
{
    sOneFolderAtATime = on;
}

static int closeKeepingErrno(int fd)
{
    int err = errno;
    ::close(fd);
    errno = err;
    return -1;
}

static int openOneFolderAtATime(const std::string& path, int flags)
{
    int dir = ::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return -1;
    std::size_t at = 0;
    for (;;) {
        while (at < path.size() && path[at] == '/')
            ++at;
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(at, end - at);
        std::size_t next = end;
        while (next < path.size() && path[next] == '/')
            ++next;
        if (next >= path.size()) {
            // The last place: a link there is refused by O_NOFOLLOW.
            int fd;
            do
                fd = ::openat(dir, name.empty() ? "." : name.c_str(), flags | O_NOFOLLOW);
            while (fd < 0 && errno == EINTR);
            if (fd < 0)
                return closeKeepingErrno(dir);
            ::close(dir);
            return fd;
        }
        // A folder on the way: a link here is not a folder to O_DIRECTORY
        // once O_NOFOLLOW keeps it from being followed (ENOTDIR).
        int sub = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            return closeKeepingErrno(dir);
        ::close(dir);
        dir = sub;
        at = next;
    }
}

int OpenWithoutLinks(const std::string& path, int flags)
{
    flags |= O_CLOEXEC;
    static const bool kernelHasIt = haveOpenat2();
    if (!kernelHasIt || sOneFolderAtATime)
        return openOneFolderAtATime(path, flags);
    return static_cast<int>(openat2(path.c_str(), flags));
}

}
