#include "framework/core/FolderItem.h"

#include "framework/core/OpenWithoutLinks.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

FolderItem::FolderItem(std::string path)
    : mPath(std::move(path))
{
    while (mPath.size() > 1 && mPath.back() == '/')
        mPath.pop_back();
}

static bool realPath(const std::string& path, std::string& out)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    out = resolved;
    std::free(resolved);
    return true;
}

Ref<FolderItem> FolderItem::Places::At(std::string path)
{
    auto item = make<FolderItem>(std::move(path));
    std::string& p = item->mPath;
    auto slash = p.rfind('/');
    if (slash == std::string::npos || p.size() == 1)
        return item;
    std::string name = p.substr(slash + 1);
    if (name == "." || name == "..") {
        // Not a place of its own: the whole path names a folder.
        std::string whole;
        if (realPath(p, whole))
            p = std::move(whole);
        return item;
    }
    std::string folder = slash == 0 ? std::string("/") : p.substr(0, slash);
    if (folder != mFolder) {
        mFolder = folder;
        mResolvedOk = realPath(folder, mResolved);
    }
    if (mResolvedOk)
        p = (mResolved == "/" ? std::string("/") : mResolved + "/") + name;
    return item;
}

std::string FolderItem::Name() const
{
    auto slash = mPath.rfind('/');
    if (slash == std::string::npos)
        return mPath;
    if (mPath.size() == 1)
        return mPath;
    return mPath.substr(slash + 1);
}

static bool lstatPath(const std::string& path, struct stat& st)
{
    return ::lstat(path.c_str(), &st) == 0;
}

bool FolderItem::Exists() const
{
    struct stat st;
    return lstatPath(mPath, st);
}

bool FolderItem::kind(unsigned& mode) const
{
    if (mKnownMode) {
        mode = mKnownMode;
        return true;
    }
    struct stat st;
    if (!lstatPath(mPath, st))
        return false;
    mode = mKnownMode = st.st_mode;
    return true;
}

bool FolderItem::Directory() const
{
    unsigned mode;
    return kind(mode) && S_ISDIR(mode);
}

bool FolderItem::Alias() const
{
    unsigned mode;
    return kind(mode) && S_ISLNK(mode);
}

Ref<FolderItem> FolderItem::Parent() const
{
    auto slash = mPath.rfind('/');
    if (slash == std::string::npos || mPath.size() == 1)
        return nullptr;
    return make<FolderItem>(slash == 0 ? std::string("/") : mPath.substr(0, slash));
}

Ref<FolderItem> FolderItem::Child(const std::string& name) const
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    std::string path = mPath == "/" ? "/" + name : mPath + "/" + name;
    struct stat st;
    if (!lstatPath(path, st))
        return nullptr;
    if (!S_ISLNK(st.st_mode)) {
        auto item = make<FolderItem>(std::move(path));
        item->mKnownMode = st.st_mode;
        return item;
    }
    // realpath follows the whole chain of links and fails on a missing
    // target or a loop, so the result is always an item that exists, at a
    // path with no link along it.
    std::string target;
    if (!realPath(path, target))
        return nullptr;
    return make<FolderItem>(std::move(target));
}

std::int64_t FolderItem::Count()
{
    std::vector<Entry> entries;
    // Only the snapshot needs the folder open: no descriptor is held from
    // one folder of a walk to the next, however deep the tree.
    int fd = OpenWithoutLinks(mPath, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            while (dirent* e = ::readdir(dir)) {
                std::string_view n(e->d_name);
                if (n == "." || n == "..")
                    continue;
                entries.push_back({ std::string(n), e->d_type });
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    mEntries = std::make_unique<std::vector<Entry>>(std::move(entries));
    return static_cast<std::int64_t>(mEntries->size());
}

// The mode's type bits for what readdir saw as a pipe, socket or device; 0
// for anything else.
static unsigned specialKind(unsigned char type)
{
    switch (type) {
    case DT_FIFO:
        return S_IFIFO;
    case DT_SOCK:
        return S_IFSOCK;
    case DT_CHR:
        return S_IFCHR;
    case DT_BLK:
        return S_IFBLK;
    default:
        return 0;
    }
}

Ref<FolderItem> FolderItem::TrueItem(std::int64_t index)
{
    if (!mEntries)
        Count();
    if (index < 1 || index > static_cast<std::int64_t>(mEntries->size()))
        return nullptr;
    const Entry& entry = (*mEntries)[static_cast<std::size_t>(index - 1)];
    auto item = make<FolderItem>(mPath == "/" ? "/" + entry.name : mPath + "/" + entry.name);
    struct stat st;
    if (!lstatPath(item->mPath, st))
        return nullptr;
    item->mKnownMode = st.st_mode;
    // The snapshot was read from the folder itself; the look-up by path
    // since then may have gone through a folder swapped for a link. What the
    // snapshot saw as a pipe, socket or device stays one, so it is never
    // opened.
    if (unsigned special = specialKind(entry.type))
        item->mKnownMode = (st.st_mode & ~static_cast<unsigned>(S_IFMT)) | special;
    return item;
}

}
