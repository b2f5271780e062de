#pragma once

#include <string>

namespace fw {

// Opens path with flags (O_CLOEXEC is added) so that no symbolic link is
// followed anywhere along it, in its last place or in any folder above: a
// folder that another program swaps for a link after it was listed leads
// nowhere (ELOOP) instead of into another tree. Gives the descriptor, or -1
// with errno set. Where the kernel cannot resolve a path that way in one call,
// the path is opened one folder at a time with O_NOFOLLOW, to the same effect.
int OpenWithoutLinks(const std::string& path, int flags);

// Makes OpenWithoutLinks take the folder-by-folder road, as on a kernel
// without openat2, so that tests can check it gives the same answers.
void _OpenWithoutLinksOneFolderAtATime(bool on);

}
