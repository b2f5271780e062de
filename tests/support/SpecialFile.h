#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Leaves a Unix socket's name at path, as a program that serves one would;
// the socket itself is closed again and its name stays. A path longer than
// a socket address holds (a long TMPDIR) is reached through a descriptor on
// its folder. Fails, saying why, when no socket can be named there: use as
// ASSERT_TRUE(makeSocketFile(path)).
[[nodiscard]] testing::AssertionResult makeSocketFile(const std::string& path);

// Makes a character device at path with the null device's numbers (opening
// it would be harmless). Gives the empty text, or why it could not be made:
// that needs root.
std::string makeNullDevice(const std::string& path);

}
