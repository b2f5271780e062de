#pragma once

#include "framework/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {

// A reference to a file or folder by its native path, kept as bytes: Linux
// file names need not be UTF-8, and every name must stay usable. A symbolic
// link is an alias.
class FolderItem : public Object {
public:
    // path is absolute; a trailing slash is dropped.
    explicit FolderItem(std::string path);
    static Ref<FolderItem> FromPath(std::string path) { return make<FolderItem>(std::move(path)); }
    // Items for paths given in a row, such as a drop's. At(path) gives the
    // item that path leads to now, as a path with no link in any folder
    // above it: the folders are resolved once, here, so that the item can be
    // opened later although nothing is opened through a link (a home or a
    // mount reached through one still works). The last place is kept as it
    // is, so a link there stays an alias. A path whose folders cannot be
    // resolved is kept as given. A path in the folder of the one before
    // costs no further look-up.
    class Places {
    public:
        Ref<FolderItem> At(std::string path);

    private:
        std::string mFolder;
        std::string mResolved;
        bool mResolvedOk = false;
    };

    // The last component of the path ("/" for the root).
    std::string Name() const;
    // The full path, as the bytes handed to the operating system.
    const std::string& AbsolutePath() const { return mPath; }

    bool Exists() const;
    // A folder, links not followed: a link to a folder is an alias, not a folder.
    // The kind is looked up once, when first asked, and kept: a reference
    // that TrueItem or Child made reports the kind its entry had then.
    bool Directory() const;
    bool Alias() const;
    // The item's mode as it was seen when it was listed or first asked for
    // its kind (its type bits are what counts); 0 while it was never seen.
    // What was seen as a pipe, socket or device is never opened: an open
    // alone can release a program waiting on a pipe's other end or set a
    // device going.
    unsigned SeenMode() const { return mKnownMode; }

    // The folder that holds this item, or none for the root.
    Ref<FolderItem> Parent() const;

    // The entry of that name in this folder with links resolved to the item
    // they name; none when the entry, or the item a link names, is missing.
    Ref<FolderItem> Child(const std::string& name) const;

    // Reading Count takes a snapshot of the folder's entries, sorted by name
    // bytes; TrueItem(i), from 1, indexes that snapshot and does not follow
    // links. The folder is read through a path with no link anywhere along
    // it: a folder that is a link, or lies under one (even one swapped in
    // since the folder was listed), or cannot be read has no entries.
    // TrueItem gives none for an index outside the snapshot or an entry that
    // no longer exists; an entry the snapshot saw as a pipe, socket or
    // device keeps that kind.
    std::int64_t Count();
    Ref<FolderItem> TrueItem(std::int64_t index);

private:
    bool kind(unsigned& mode) const;

    struct Entry {
        std::string name;
        unsigned char type; // readdir's DT_ value
    };

    std::string mPath;
    std::unique_ptr<std::vector<Entry>> mEntries;
    mutable unsigned mKnownMode = 0; // 0: not known

};

}
