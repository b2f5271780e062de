#pragma once

// How the framework takes Qt's messages while the toolkit starts, runs and
// ends. Internal to the GUI layer.

namespace fw::detail {

// Before the toolkit is made: messages are held from here on, so that a
// start that fails can say why in one line.
void installMessageHandler();
// The toolkit is up: what was held goes on to Qt's own handler, and so does
// every later message.
void toolkitStarted();
// The start-up routine has returned: a fatal message from now on is a fatal
// error of the running program, no longer a failed start.
void startupFinished();
// The toolkit is gone: the handler that was there before ours is put back.
void removeMessageHandler();

}
