#include "framework/core/BinaryStream.h"

#include "framework/core/OpenWithoutLinks.h"
#include "framework/core/RuntimeException.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

static IOException ioError(const char* what, const std::string& path, int err)
{
    return IOException({}, std::string(what) + " " + path + ": " + std::strerror(err));
}

Ref<BinaryStream> BinaryStream::Open(const Ref<FolderItem>& file, bool write)
{
    if (!file)
        throw NilObjectException();
    const std::string& path = file->AbsolutePath();

    // What was listed as a pipe, socket or device is not opened at all: an
    // open, even one that does not wait, gives a program waiting on a pipe's
    // other end its peer, and a device's driver may act on it.
    if (unsigned seen = file->SeenMode(); seen && !S_ISREG(seen) && !S_ISDIR(seen) && !S_ISLNK(seen))
        throw ioError("open", path, ENXIO);

    // The kind is checked on the descriptor, not the path: a path checked
    // and then opened can be swapped in between. So the open must be safe on
    // whatever the path names by then: no link is followed anywhere along
    // the path (ELOOP), so a file or a folder above it swapped for a link
    // leads nowhere; O_NONBLOCK keeps a FIFO from waiting for a peer,
    // O_NOCTTY keeps a terminal from becoming ours. A socket, or a folder
    // opened for writing, already fails here.
    int flags = (write ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK;
    int fd = OpenWithoutLinks(path, flags);
    if (fd < 0)
        throw ioError("open", path, errno);

    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw ioError("open", path, err);
    }
    // Anything else that is not a regular file (folder, FIFO, device) is
    // closed again, never read or written.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ioError("open", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    auto stream = make<BinaryStream>(fd, path);
    stream->mKnownEnd = static_cast<std::int64_t>(st.st_size);
    return stream;
}

BinaryStream::BinaryStream(int fd, std::string path)
    : mFd(fd)
    , mPath(std::move(path))
{
}

BinaryStream::~BinaryStream()
{
    Close();
}

std::string BinaryStream::Read(std::int64_t count)
{
    if (mFd < 0)
        throw ioError("read", mPath, EBADF);
    if (count <= 0)
        return {};
    std::string out(static_cast<std::size_t>(count), '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        std::int64_t at = mPosition + static_cast<std::int64_t>(got);
        ssize_t n = ::pread(mFd, out.data() + got, out.size() - got, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ioError("read", mPath, errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        // Every read asks for all that is missing, so a file that grew is
        // still read whole; but once the end known from the open is reached,
        // a further read would only confirm it: a short file costs one read.
        if (at + n >= mKnownEnd)
            break;
    }
    out.resize(got);
    mPosition += static_cast<std::int64_t>(got);
    return out;
}

void BinaryStream::Write(const std::string& bytes)
{
    if (mFd < 0)
        throw ioError("write", mPath, EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(mFd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(mPosition + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ioError("write", mPath, errno);
        }
        if (n == 0)
            throw ioError("write", mPath, EIO);
        done += static_cast<std::size_t>(n);
    }
    mPosition += static_cast<std::int64_t>(done);
    mKnownEnd = std::max(mKnownEnd, mPosition);
}

void BinaryStream::SetPosition(std::int64_t position)
{
    if (mFd < 0)
        throw ioError("seek", mPath, EBADF);
    if (position < 0)
        throw ioError("seek", mPath, EINVAL);
    mPosition = position;
}

void BinaryStream::Close()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
}

}
