#pragma once

#include "framework/core/FolderItem.h"

#include <cstdint>
#include <string>

namespace dngpatch {

// The three operation modes; every value other than ModeMakeCompatible and
// ModeCheckOnly reverts, as ModeRevert does.
constexpr std::int32_t ModeMakeCompatible = 0;
constexpr std::int32_t ModeRevert = 1;
constexpr std::int32_t ModeCheckOnly = 2;

// Checks one DNG file's TIFF header and first directory within its first
// 1024 bytes and reports or rewrites DNGBackwardVersion in place. A rewrite
// writes the entry's four value bytes and nothing else: the file keeps its
// length and every other byte, and what another program wrote elsewhere in
// the file while the walk yielded stays as it wrote it. The entry is read
// again just before the write; if it no longer holds what the walk read,
// nothing is written and the status is "write failed", or "ok (no change)"
// where it already holds the new version. A path that runs through a
// symbolic link anywhere along it, or anything that is not a regular file,
// gives "open (r/w) failed" and is neither read nor written; what was listed
// as a pipe, socket or device is not even opened. On a normal return result
// holds the file's
// status text. mode is read once, when the walk reaches the version entry, so
// a change made at a yield point before then applies to this file. A failed
// header read (IOException) and a missing reference (NilObjectException)
// leave the call with result untouched.
void convertFile(const fw::Ref<fw::FolderItem>& file, std::string& result, const std::int32_t& mode);

}
