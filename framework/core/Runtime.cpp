#include "framework/core/Runtime.h"

#include "framework/core/RuntimeException.h"

#include <boost/context/fiber.hpp>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fw {

static ExceptionHelper sExceptionHelper = nullptr;
static std::int32_t sExitStatus = 0;

static std::vector<void (*)()>& exitHooks()
{
    static auto* hooks = new std::vector<void (*)()>;
    return *hooks;
}

void RuntimeInit()
{
    RuntimeReleaseLog().clear();
    sExitStatus = 0;
}

void RuntimeSetExitStatus(std::int32_t status)
{
    sExitStatus = status;
}

void RuntimeAtExit(void (*hook)())
{
    exitHooks().push_back(hook);
}

std::int32_t RuntimeExit()
{
    auto hooks = std::move(exitHooks());
    exitHooks().clear();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        (*it)();
    return sExitStatus;
}

void RuntimeWriteStderrNow(std::string_view text)
{
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(2, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

static std::atomic<bool> sLibraryExitGuarded = false;

// Runs inside exit(), on whatever thread called it, before any static
// registered earlier is destroyed: it relies on no other module-level object.
static void leaveAtOnce(int status, void*)
{
    if (!sLibraryExitGuarded.exchange(false))
        return;
    RuntimeWriteStderrNow("velmorra: quitting at once: a library ended the program from inside its event loop (exit status "
        + std::to_string(status) + ")\n");
    ::_exit(status);
}

void RuntimeGuardLibraryExit()
{
    ::on_exit(leaveAtOnce, nullptr);
    sLibraryExitGuarded = true;
}

void RuntimeReleaseLibraryExit()
{
    sLibraryExitGuarded = false;
}

Ref<Object> RuntimeNewObject(const ClassInfo& cls)
{
    if (!cls.factory)
        throw RuntimeException("class " + cls.name + " cannot be instantiated");
    return cls.factory();
}

void _RuntimeSetExceptionHelper(ExceptionHelper helper)
{
    sExceptionHelper = helper;
}

void RuntimeCallSystemCode(void (*routine)(void*), void* arg)
{
    std::exception_ptr e;
    try {
        if (sExceptionHelper)
            e = sExceptionHelper(routine, arg);
        else
            routine(arg);
    } catch (const boost::context::detail::forced_unwind&) {
        throw;
    } catch (...) {
        e = std::current_exception();
    }
    if (e)
        _UnhandledException(e);
}

void _UnhandledException(std::exception_ptr e)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        ReportUnhandledException(ex, "the application");
    } catch (...) {
        ReportUnhandledUnknown("the application");
    }
}

std::vector<std::string>& RuntimeReleaseLog()
{
    static auto* log = new std::vector<std::string>;
    return *log;
}

}
