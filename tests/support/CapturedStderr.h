#pragma once

#include <string>

namespace testsupport {

// What GoogleTest's CaptureStderr does, but with the file in the scratch
// folder (TempDir.h) instead of /tmp, so that a test run killed while it
// captures leaves nothing behind. One capture at a time.
void captureStderr();

// Ends the capture and gives all that was written to stderr meanwhile.
std::string capturedStderr();

}
