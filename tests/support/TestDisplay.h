#pragma once

namespace testsupport {

// The display every GUI test runs on, the same on any machine: Qt's offscreen
// platform with one 1280 x 800 screen at 96 dpi, and the tests' own font
// configuration, in which sans-serif is DejaVu Sans and only Debian's font
// folders are read; whatever the desktop session sets for Qt (theme, style,
// font resolution, scale) is left out. The toolkit also gets a runtime
// folder of its own.
//
// A test binary built with this file puts the display in place before its
// first test, while no other thread runs, and takes it away after its last,
// putting the environment back as it found it. Its files lie in a fresh
// folder under the temporary folder that every user can read, on a path of
// plain ASCII letters that Qt reads back as written.
//
// Records a failure unless the test display is in place: for a test that
// is about to start the toolkit.
void ExpectTestDisplay();

}
