#include "framework/core/Runtime.h"

#include "framework/core/RuntimeException.h"

#include <boost/context/fiber.hpp>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>

namespace fw {

static ExceptionHelper sExceptionHelper = nullptr;
static std::int32_t sExitStatus = 0;
static std::atomic<RunStage> sRunStage = RunStage::Starting;

static std::vector<void (*)()>& exitHooks()
{
    static auto* hooks = new std::vector<void (*)()>;
    return *hooks;
}

void RuntimeInit()
{
    RuntimeReleaseLog().clear();
    sExitStatus = 0;
    sRunStage = RunStage::Starting;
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
// Touched on the main thread only, where the guard is armed.
static bool sExitHandlerRegistered = false;
static bool sRegistrationFailureSaid = false;

namespace {

// A line put together without allocating, cut short if it would not fit.
class FixedLine {
public:
    void append(const char* text)
    {
        while (*text && mSize < sizeof mText)
            mText[mSize++] = *text++;
    }
    void append(unsigned number)
    {
        char digits[12];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0 && mSize < sizeof mText)
            mText[mSize++] = digits[--count];
    }
    std::string_view text() const { return { mText, mSize }; }

private:
    char mText[160];
    std::size_t mSize = 0;
};

const char* stageWords(RunStage stage)
{
    switch (stage) {
    case RunStage::Starting:
        return "while it was starting up";
    case RunStage::Running:
        return "while it was running";
    case RunStage::Closing:
        return "while it was closing";
    }
    return "";
}

}

// Runs inside exit(), on whatever thread called it, after the destructors of
// statics made since it was registered and before those of every static made
// until then. It relies on no module-level object but two atomics, and
// allocates nothing, so that it depends on no state of the heap at the moment
// of exit.
static void leaveAtOnce(int status, void*)
{
    if (!sLibraryExitGuarded.exchange(false))
        return;
    // The status the parent sees is the low byte of what exit() was given.
    const unsigned seen = static_cast<unsigned>(status) & 0xffu;
    FixedLine line;
    line.append("velmorra: a library ended the program ");
    line.append(stageWords(sRunStage));
    line.append(", before it finished (exit status ");
    line.append(seen);
    line.append(")\n");
    RuntimeWriteStderrNow(line.text());
    ::_exit(status);
}

void RuntimeSetRunStage(RunStage stage)
{
    sRunStage = stage;
}

bool RuntimeArmLibraryExitGuard()
{
    if (!sExitHandlerRegistered) {
        if (::on_exit(leaveAtOnce, nullptr) != 0) {
            // Tried again at the next arming; said once.
            if (!std::exchange(sRegistrationFailureSaid, true))
                RuntimeWriteStderrNow("velmorra: could not register an exit handler: should a library end the program "
                                      "while it runs, it may crash on its way out\n");
            return false;
        }
        sExitHandlerRegistered = true;
    }
    sLibraryExitGuarded = true;
    return true;
}

void RuntimeDisarmLibraryExitGuard()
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
