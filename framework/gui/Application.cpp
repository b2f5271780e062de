#include "framework/gui/Application.h"

#include "framework/core/Runtime.h"
#include "framework/core/Scheduler.h"
#include "framework/gui/FileType.h"
#include "framework/gui/Label.h"
#include "framework/gui/Listbox.h"
#include "framework/gui/PopupMenu.h"
#include "framework/gui/PushButton.h"
#include "framework/gui/QtMessages_p.h"
#include "framework/gui/Window.h"
#include "framework/gui/Window_p.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace fw {

namespace {

struct FrameworkState {
    Ref<Application> app;
    std::vector<Ref<Window>> windows;     // every window built
    std::vector<Ref<Window>> openWindows; // in the order they opened
    std::map<std::string, WeakRef<Window>> implicitWindows;
    std::map<QWidget*, EditHandler> editHandlers;
};

FrameworkState& state()
{
    // Never destroyed: windows and controls must not be torn down by the
    // run-time's exit, behind the toolkit's back.
    static auto* s = new FrameworkState;
    return *s;
}

QApplication* sQtApp = nullptr;
QTimer* sSliceTimer = nullptr;

// Never destroyed, as every module-level object of the framework (see
// RuntimeArmLibraryExitGuard).
std::function<void()>& startupObserver()
{
    static auto* observer = new std::function<void()>;
    return *observer;
}

// Each turn of the event loop gives runnable threads one slice; the window
// repaints and takes input between slices.
constexpr auto SliceBudget = std::chrono::milliseconds(5);

void runSlice()
{
    Scheduler::RunSlice(SliceBudget);
    if (!Scheduler::HasRunnable() && sSliceTimer)
        sSliceTimer->stop();
}

void tearDownToolkit()
{
    Scheduler::SetWakeHandler({});
    delete sSliceTimer;
    sSliceTimer = nullptr;
    delete sQtApp;
    sQtApp = nullptr;
    RuntimeDisarmLibraryExitGuard();
    detail::removeMessageHandler();
}

}

const ClassInfo& Application::ClassDescription()
{
    return ClassRegistry::Register("Application", [](ClassInfo& c) {
        c.parent = &Object::ClassDescription();
        c.operations = { "NewDocument", "OpenDocument", "DoEvents", "_AddMenuHandler", "_AddPollableObject",
            "_RemovePollableObject", "AddTrayItem", "RemoveTrayItem", "YieldToNextThread", "SleepCurrentThread",
            "_DoSingleEvent", "_EnableMenuItems", "_CallOpen", "_HandleMenuCommand", "_LoadPictureFromBundle",
            "_LoadBundleSound", "__DependencyList" };
        c.declaredEvents = { "Open", "Close", "EnableMenuItems", "NewDocument", "OpenDocument", "HandleAppleEvent",
            "Activate", "Deactivate", "UnhandledException", "CancelClose" };
        c.factory = [] { return make<Application>(); };
    });
}

void _RuntimeRegisterAppObject(const Ref<Application>& app)
{
    state().app = app;
}

Ref<Application> RuntimeApplication()
{
    return state().app;
}

void InitializeFrameworkClasses()
{
    Object::ClassDescription();
    Application::ClassDescription();
    MenuItem::ClassDescription();
    MenuBar::ClassDescription();
    QuitMenuItem::ClassDescription();
    Window::ClassDescription();
    FileType::ClassDescription();
    // The classes the application's controls derive from or are made of, so
    // that every framework class is described before the application's own.
    Thread::ClassDescription();
    RectControl::ClassDescription();
    Label::ClassDescription();
    Listbox::ClassDescription();
    PopupMenu::ClassDescription();
    PushButton::ClassDescription();
}

// How the process ends, in one place. main runs pct_main (app/Startup.cpp),
// which starts the toolkit and calls the start-up routine (here, below), runs
// the event loop (_RuntimeRun), releases the application's module-level
// objects (pct_finalize) and runs the run-time's exit hooks (RuntimeExit,
// which tears the toolkit down through tearDownToolkit); main then calls
// exit() with the status, and the C run-time destroys only what is not ours.
// - Quit, or the last window closed: the event loop returns, threads still
//   running are ended at a yield point, then all of the above; status 0.
// - Start-up opened no window: one line, no event loop, the same end;
//   status 1.
// - An exception nobody handled leaves the event loop: threads are ended,
//   _Main reports it in one line, the same end; status 1.
// - A library calls exit() between the toolkit's start and its tear-down (Qt
//   does when its X display goes away): the exit guard (Runtime.h) says in
//   one line what the program was doing and with what status it ends, and
//   leaves at once, releasing nothing. On Wayland Qt calls _exit(1) itself:
//   its own line, none of ours, nothing run or released. Under the GTK
//   platform theme GTK's own X connection may notice first and call
//   _exit(1) without a line.
// - A fatal message from Qt (QtMessages.cpp): until the start-up routine has
//   returned it is a failed start, one line "cannot start: ..." and _Exit(1);
//   after that a fatal error, one line and abort().
// - No display at all: one line and exit(1) before the toolkit starts.
void _RunFrameworkInitialization(void (*startup)())
{
    if (!sQtApp) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            std::fputs("velmorra: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
            std::exit(1);
        }
        // A process may run the framework more than once (a test binary
        // does): each run's record starts empty, as the release log does.
        FileType::RegistrationLog().clear();
        detail::installMessageHandler();
        // The toolkit is handed the program's name only: the process reads
        // nothing from its command line.
        static int argc = 1;
        static char name[] = "velmorra";
        static char* argv[] = { name, nullptr };
        sQtApp = new QApplication(argc, argv);
        detail::toolkitStarted();
        // The toolkit's start-up statics exist now: the guard's handler is
        // registered behind them, at the first arming in the process.
        RuntimeArmLibraryExitGuard();
        QApplication::setApplicationName("Velmorra");
        QApplication::setQuitOnLastWindowClosed(true);
        sSliceTimer = new QTimer;
        sSliceTimer->setInterval(0);
        QObject::connect(sSliceTimer, &QTimer::timeout, runSlice);
        Scheduler::SetWakeHandler([] {
            if (sSliceTimer && !Scheduler::Manual())
                sSliceTimer->start();
        });
        RuntimeAtExit(tearDownToolkit);
    }
    RuntimeCallSystemCode(startup);
    detail::startupFinished();
    if (startupObserver())
        startupObserver()();
}

void SetStartupObserver(std::function<void()> observer)
{
    startupObserver() = std::move(observer);
}

void _RuntimeRun()
{
    if (!sQtApp)
        return;
    // Threads still running are ended at a yield point before the program
    // releases anything: a thread never yields inside a write, so no file is
    // left half-written. The same holds when the loop ends by an exception.
    if (!AnyWindowOpen()) {
        // Nothing on screen could ever quit the loop: a process with no
        // window would run unseen for ever.
        std::fputs("velmorra: start-up opened no window; quitting\n", stderr);
        RuntimeSetRunStage(RunStage::Closing);
        RuntimeSetExitStatus(1);
        Scheduler::Shutdown();
        return;
    }
    RuntimeSetRunStage(RunStage::Running);
    try {
        QApplication::exec();
    } catch (...) {
        RuntimeSetRunStage(RunStage::Closing);
        Scheduler::Shutdown();
        RuntimeSetExitStatus(1);
        throw;
    }
    RuntimeSetRunStage(RunStage::Closing);
    Scheduler::Shutdown();
}

bool AnyWindowOpen()
{
    for (auto& w : state().openWindows)
        if (w->IsOpen())
            return true;
    return false;
}

void QuitApplication()
{
    QCoreApplication::quit();
}

void _RuntimeInitExternalClasses()
{
}

void* RuntimeAllocatePluginEntrypointsTable(std::int32_t entries)
{
    static auto* table = new std::vector<void*>;
    table->assign(static_cast<std::size_t>(entries > 0 ? entries : 0), nullptr);
    return table->data();
}

void RegisterFrameworkWindow(const Ref<Window>& w)
{
    auto& s = state();
    s.windows.push_back(w);
    s.openWindows.push_back(w);
    s.implicitWindows[w->classInfo().name] = w;
}

Ref<Window> _GetImplicitWindow(const std::string& className)
{
    auto& s = state();
    auto it = s.implicitWindows.find(className);
    if (it == s.implicitWindows.end())
        return nullptr;
    auto w = it->second.lock();
    if (!w || !w->IsOpen())
        return nullptr;
    return w;
}

void ReleaseFrameworkLists()
{
    // Class descriptions are not released: they are built once per process.
    auto& s = state();
    auto windows = std::move(s.windows);
    s.windows.clear();
    RuntimeReleaseLog().push_back("framework window list");
    auto open = std::move(s.openWindows);
    s.openWindows.clear();
    RuntimeReleaseLog().push_back("framework open-window list");
    s.implicitWindows.clear();
    RuntimeReleaseLog().push_back("framework implicit windows");
    for (auto& w : windows)
        w->Close();
    windows.clear();
    open.clear();
    s.editHandlers.clear();
    s.app.reset();
}

void RegisterEditHandler(QWidget* widget, EditHandler handler)
{
    state().editHandlers[widget] = std::move(handler);
}

void UnregisterEditHandler(QWidget* widget)
{
    state().editHandlers.erase(widget);
}

bool HasEditHandler(const QWidget* widget)
{
    return state().editHandlers.count(const_cast<QWidget*>(widget)) > 0;
}

// The edit handler of the focused control, or of the nearest of its parents
// that has one.
static const EditHandler* focusedEditHandler()
{
    auto& handlers = state().editHandlers;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto it = handlers.find(w); it != handlers.end())
            return &it->second;
    return nullptr;
}

bool CanPerformStandardEditAction(const std::string& itemName)
{
    const EditHandler* h = focusedEditHandler();
    return h && h->canPerform && h->canPerform(itemName);
}

void PerformStandardEditAction(const std::string& itemName)
{
    if (!CanPerformStandardEditAction(itemName))
        return;
    // A copy: the handler may change the list of handlers.
    auto perform = focusedEditHandler()->perform;
    if (perform)
        perform(itemName);
}

bool ProcessEventsUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void ProcessEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}
