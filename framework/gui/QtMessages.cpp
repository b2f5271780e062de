// What Qt says reaches the user through here: held while the toolkit
// starts, so that a start that fails says why in one line; passed on to Qt's
// own handler, under Qt's logging rules, once it runs; a fatal message ends
// the process as a failed start or as a fatal error.

#include "framework/gui/QtMessages_p.h"

#include "framework/core/Runtime.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fw::detail {

namespace {

// Qt may call the message handler from any of its threads while it starts
// (the display connection's reader, for one), so what the handler shares is
// guarded. It is recursive because passing a message on may log again.
std::recursive_mutex sMessageLock;
QtMessageHandler sQtHandler = nullptr; // the one ours replaced: Qt's own
// Messages are held only while the toolkit starts. Once it is torn down, a
// message that another thread had already sent on its way to ours is passed
// on to the handler put back, not held for a start that never comes.
enum class ToolkitState { Down, Starting, Started };
ToolkitState sToolkitState = ToolkitState::Down;
// Until the start-up routine has returned, a fatal message means the program
// could not start.
std::atomic<bool> sStartupFinished = false;

// What Qt says while it starts is held back, so that when it cannot start
// the one line below says why without the trail that led there. Qt's
// context strings are literals: they are still valid when passed on.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
// Never destroyed, as every module-level object of the framework (see
// RuntimeArmLibraryExitGuard).
std::vector<HeldMessage>& heldMessages()
{
    static auto* held = new std::vector<HeldMessage>;
    return *held;
}

void passOn(QtMessageHandler handler, QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    // Qt's logging rules (QT_LOGGING_RULES, qtlogging.ini) have already
    // decided that this message is wanted; printing it is Qt's business.
    if (handler) {
        handler(type, context, msg);
        return;
    }
    const std::string line = qFormatLogMessage(type, context, msg).toStdString() + "\n";
    std::fputs(line.c_str(), stderr);
}

bool envSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether the user asked Qt to say more than its warnings: then the trail
// that led to a failed start is what they want to read.
bool askedForQtsDetail()
{
    const char* plugins = std::getenv("QT_DEBUG_PLUGINS");
    if (plugins && std::atoi(plugins) > 0)
        return true;
    if (envSet("QT_LOGGING_RULES") || envSet("QT_LOGGING_CONF"))
        return true;
    // Rules from a qtlogging.ini let Qt's debug messages through too (its
    // info messages come through without any rule).
    for (const HeldMessage& m : heldMessages())
        if (m.type == QtDebugMsg)
            return true;
    return false;
}

// Why the toolkit could not start, in Qt's words. Qt's last sentence only
// says that no platform plugin could be initialised; the first thing its
// platform layer said on the way names the plugin and what failed (no plugin
// of that name, no display to connect to, a plugin found but not loaded). A
// warning from elsewhere is a side note, used only when there is no other.
QString reasonForFailure(const QString& fatal)
{
    const HeldMessage* first = nullptr;
    for (const HeldMessage& m : heldMessages()) {
        if (m.type == QtDebugMsg)
            continue;
        if (m.category && std::strncmp(m.category, "qt.qpa", 6) == 0)
            return m.text;
        if (!first)
            first = &m;
    }
    if (first)
        return first->text;
    return fatal.split('\n').first();
}

[[noreturn]] void failToStart(const QString& fatal)
{
    std::lock_guard lock(sMessageLock);
    if (askedForQtsDetail()) {
        for (const HeldMessage& m : heldMessages()) {
            const QMessageLogContext context(m.file, m.line, m.function, m.category);
            const std::string text = qFormatLogMessage(m.type, context, m.text).toStdString() + "\n";
            RuntimeWriteStderrNow(text);
        }
    }
    // The toolkit gives up when it cannot load its platform plugin or reach
    // the display: say why in one plain line instead of aborting with a
    // crash dump.
    QString why = reasonForFailure(fatal).simplified();
    std::string line = "velmorra: cannot start: " + why.toStdString() + "\n";
    RuntimeWriteStderrNow(line);
    std::_Exit(1);
}

// Once the program runs, a fatal message is a fault of the running program:
// it is named as one and the process aborts, as Qt's own handling does, so
// that a crash handler or a core dump can catch it. No lock is taken: the
// thread that holds it may be the one that failed.
[[noreturn]] void fatalError(const QString& msg)
{
    RuntimeWriteStderrNow("velmorra: fatal error: " + msg.simplified().toStdString() + "\n");
    std::abort();
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (type == QtFatalMsg) {
        if (sStartupFinished)
            fatalError(msg);
        failToStart(msg);
    }
    QtMessageHandler handler;
    {
        // The handler to pass on to is read with the flag: tear-down on the
        // main thread may put it back at any moment.
        std::lock_guard lock(sMessageLock);
        if (sToolkitState == ToolkitState::Starting) {
            heldMessages().push_back({ type, context.file, context.line, context.function, context.category, msg });
            return;
        }
        handler = sQtHandler;
    }
    passOn(handler, type, context, msg);
}

}

void installMessageHandler()
{
    std::lock_guard lock(sMessageLock);
    sToolkitState = ToolkitState::Starting;
    heldMessages().clear();
    QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    // Ours is never passed on to itself: that would call it for ever.
    if (previous != messageHandler)
        sQtHandler = previous;
}

void toolkitStarted()
{
    // Held under the lock, so that a message from another thread waits and
    // comes after the ones held before it.
    std::lock_guard lock(sMessageLock);
    sToolkitState = ToolkitState::Started;
    for (const HeldMessage& m : std::exchange(heldMessages(), {})) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        passOn(sQtHandler, m.type, context, m.text);
    }
}

void startupFinished()
{
    sStartupFinished = true;
}

// The toolkit can start again in the same process (a test binary does, once
// per test): the handler that was there before ours is put back, so the next
// start installs ours over it afresh.
void removeMessageHandler()
{
    std::lock_guard lock(sMessageLock);
    sStartupFinished = false;
    qInstallMessageHandler(sQtHandler);
    sToolkitState = ToolkitState::Down;
    heldMessages().clear();
}

}
