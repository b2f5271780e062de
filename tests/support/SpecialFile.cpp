#include "tests/support/SpecialFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

testing::AssertionResult refused(const std::string& path, const std::string& what)
{
    const std::string why = std::strerror(errno);
    return testing::AssertionFailure() << "cannot make a socket at " << path << ": " << what << ": " << why;
}

}

testing::AssertionResult makeSocketFile(const std::string& path)
{
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::string name = path;
    int folder = -1;
    if (name.size() >= sizeof addr.sun_path) {
        const auto slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return refused(path, "open " + dir);
        name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    if (name.size() >= sizeof addr.sun_path) {
        if (folder >= 0)
            ::close(folder);
        return testing::AssertionFailure() << "cannot make a socket at " << path
                                           << ": its name is too long for a socket address";
    }
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
    testing::AssertionResult made = testing::AssertionSuccess();
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        made = refused(path, "socket");
    else if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        made = refused(path, name == path ? "bind" : "bind through " + name);
    if (s >= 0)
        ::close(s);
    if (folder >= 0)
        ::close(folder);
    return made;
}

std::string makeNullDevice(const std::string& path)
{
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return {};
    return std::string("mknod refused (") + std::strerror(errno) + "): making a device needs root";
}

}
