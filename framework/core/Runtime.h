#pragma once

#include "framework/core/ClassRegistry.h"
#include "framework/core/Object.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fw {

// The run-time's start and end. RuntimeExit gives the process's exit status:
// 0, or what the framework set when the run failed.
void RuntimeInit();
std::int32_t RuntimeExit();
void RuntimeSetExitStatus(std::int32_t status);
// Work the run-time does at its end, last registered first (the GUI layer
// tears down its toolkit here).
void RuntimeAtExit(void (*hook)());

// Writes text to stderr at once, whole, past any stream buffer: for a line
// said just before the process ends without running exit handlers.
void RuntimeWriteStderrNow(std::string_view text);

// A library may end the process with exit() while the program runs: Qt does
// when its X display goes away (the server dies, the session ends). The
// program is then in the middle of its run: windows open, a thread stopped
// at a yield point, module-level objects in use. Letting the C run-time
// destroy statics from there would release them in an order nobody chose,
// under objects that still point at them. So while the guard is armed, such
// an exit says in one line on stderr what the program was doing and with
// what status it was ended, and leaves at once with that status, releasing
// nothing; files are safe, as a thread never yields inside a write.
//
// What the program is doing: starting up until its event loop runs, running
// while it does, closing after. RuntimeInit starts it over at Starting.
enum class RunStage { Starting, Running, Closing };
void RuntimeSetRunStage(RunStage stage);
// Arms the guard. The exit handler behind it is registered once per process,
// at the first arming, and stays: arm it once the toolkit has started, so
// that the toolkit's start-up statics would be destroyed only after the
// handler has run, that is never. Statics first made after that point are
// destroyed before it runs; so the framework's and the application's
// module-level objects are never destroyed by the C run-time at all (each is
// a heap object nobody deletes, released only by its own exit hook on a
// normal end), and what the toolkit makes lazily later must bear being
// destroyed (shown by taking the display away from the running program).
// Returns whether the guard is in place: when the handler cannot be
// registered, it says so on stderr once and the program goes on unguarded.
bool RuntimeArmLibraryExitGuard();
// The program ends on its own terms from here: exit() behaves as usual.
void RuntimeDisarmLibraryExitGuard();

// Creates an object of a registered class, not yet constructed.
Ref<Object> RuntimeNewObject(const ClassInfo& cls);

// The class-testing conversion: the object as T, or none when it is not one.
template<typename T>
Ref<T> RuntimeCheckCast(const Ref<Object>& o)
{
    return std::dynamic_pointer_cast<T>(o);
}

// The routine through which the framework calls the system's code: it calls
// routine(arg) and gives back a RuntimeException that escapes it, or none;
// any other exception passes on.
using ExceptionHelper = std::exception_ptr (*)(void (*routine)(void*), void* arg);
void _RuntimeSetExceptionHelper(ExceptionHelper helper);
// Calls routine(arg) through the registered helper (directly when none is
// registered) and reports what comes back through _UnhandledException.
void RuntimeCallSystemCode(void (*routine)(void*), void* arg);
// The same for any callable.
template<typename F>
void RuntimeCallSystemCode(F&& f)
{
    RuntimeCallSystemCode([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &f);
}

// The framework's report of an exception nobody handled: one line on stderr.
void _UnhandledException(std::exception_ptr e);

// A record of the run-time's module-level releases, in order, so that the
// shut-down sequence can be checked.
std::vector<std::string>& RuntimeReleaseLog();

}
