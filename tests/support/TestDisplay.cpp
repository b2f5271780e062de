#include "tests/support/TestDisplay.h"

#include "tests/support/Environment.h"
#include "tests/support/TempDir.h"

#include "TestDisplayFiles.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// What Qt's offscreen platform says each time a window's size limits
// change, a window is raised or a popup grabs the keyboard: notes about the
// platform, not about the test, and a run gives hundreds of them, burying
// what a failing test said.
const char* const PlatformNotes[] = {
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
    "This plugin does not support grabbing the keyboard",
};

bool isPlatformNote(QtMsgType type, const QString& msg)
{
    return type == QtWarningMsg
        && std::any_of(std::begin(PlatformNotes), std::end(PlatformNotes), [&](const char* note) { return msg == QLatin1String(note); });
}

// The handler that was in place before the tests' own. Read from whatever
// thread Qt logs on.
std::atomic<QtMessageHandler> sPassOnTo { nullptr };

// Installed before the toolkit first starts, so the framework's own handler
// passes its messages on to this one.
void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (isPlatformNote(type, msg))
        return;
    if (QtMessageHandler next = sPassOnTo.load())
        next(type, context, msg);
}

// The QT_QPA_PLATFORM value of the display in place, empty when there is none.
std::string sPlatform;

bool isPlainAscii(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && std::strchr("/._-+", c));
}

// Qt takes the offscreen configuration's path out of QT_QPA_PLATFORM as
// Latin-1 and splits that variable at ';' and ':', so only a path of plain
// ASCII letters is sure to name the file that was written. Every folder on
// the way must be open to other users: a test's child that gives up root
// reads the files.
bool fitForTheDisplay(const std::string& dir)
{
    if (dir.empty() || dir.front() != '/' || !std::all_of(dir.begin(), dir.end(), isPlainAscii))
        return false;
    for (fs::path p = dir;; p = p.parent_path()) {
        struct stat st { };
        if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH))
            return false;
        if (p == p.parent_path())
            return true;
    }
}

// A fresh folder in the scratch folder under TMPDIR where that is fit for
// the display, else under /tmp; empty when neither would take one.
std::string makeFolder()
{
    std::vector<std::string> under;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && fitForTheDisplay(tmp))
        under.emplace_back(tmp);
    under.emplace_back("/tmp");
    for (const std::string& dir : under) {
        const std::string scratch = scratchFolder(dir);
        if (scratch.empty())
            continue;
        std::string pattern = scratch + "/velmorra-display-XXXXXX";
        if (::mkdtemp(pattern.data()))
            return pattern;
    }
    return {};
}

// Writes bytes to a new file that every user may read, whatever the umask.
bool writeForAll(const std::string& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

// What failed with the last system call's error.
std::string failed(const std::string& what)
{
    const std::string why = std::strerror(errno);
    return what + ": " + why;
}

class TestDisplay : public testing::Environment {
public:
    void SetUp() override
    {
        mOwner = ::getpid();
        if (std::string why = makeFiles(); !why.empty()) {
            removeFolder();
            // A failure here would have GoogleTest skip every test, and a
            // test runner counts skipped tests as no failure.
            std::fprintf(stderr, "velmorra tests: cannot set up the test display: %s\n", why.c_str());
            std::exit(1);
        }
        const std::string config = mFolder + "/offscreen.json", fonts = mFolder + "/fonts.conf";

        mChange.emplace();
        // A desktop session's own settings for Qt (its theme, a style, a font
        // resolution, a scale) would change every size measured.
        for (const char* name : { "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_FONT_DPI", "QT_SCALE_FACTOR",
                 "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                 "QT_USE_PHYSICAL_DPI", "QT_DEVICE_PIXEL_RATIO", "QT_AUTO_SCREEN_SCALE_FACTOR" })
            mChange->unset(name);
        const std::string platform = "offscreen:configfile=" + config;
        mChange->set("QT_QPA_PLATFORM", platform);
        // Read when the toolkit first asks for a font; a process that starts
        // the toolkit again keeps what it read.
        mChange->set("FONTCONFIG_FILE", fonts);
        mChange->set("XDG_RUNTIME_DIR", mFolder + "/runtime");
        sPlatform = platform;

        sPassOnTo = qInstallMessageHandler(dropPlatformNotes);
        mHandlerInstalled = true;
    }

    void TearDown() override
    {
        // A test's child that ran on to the end of the run must not take the
        // display away from the test that is still running.
        if (::getpid() != mOwner)
            return;
        if (mHandlerInstalled) {
            QtMessageHandler current = qInstallMessageHandler(sPassOnTo.load());
            mHandlerInstalled = false;
            EXPECT_TRUE(current == &dropPlatformNotes) << "a test left a message handler of its own in place";
        }
        sPlatform.clear();
        mChange.reset();
        removeFolder();
    }

private:
    // The folder and its files; says what failed, or nothing.
    std::string makeFiles()
    {
        mFolder = makeFolder();
        if (mFolder.empty())
            return failed("cannot make a folder under /tmp");
        // mkdtemp makes the folder private to its owner.
        if (::chmod(mFolder.c_str(), 0755) != 0)
            return failed(mFolder);
        const std::string config = mFolder + "/offscreen.json", fonts = mFolder + "/fonts.conf";
        if (!writeForAll(config, displayfiles::OffscreenJson))
            return failed(config);
        if (!writeForAll(fonts, displayfiles::FontsConf))
            return failed(fonts);
        // The session's runtime folder may be missing (root, CI) or another
        // user's (after su): either way Qt warns and makes one in /tmp that
        // it leaves behind.
        const std::string runtime = mFolder + "/runtime";
        if (::mkdir(runtime.c_str(), 0700) != 0 || ::chmod(runtime.c_str(), 0700) != 0)
            return failed(runtime);
        return {};
    }

    void removeFolder()
    {
        if (mFolder.empty())
            return;
        std::error_code ec;
        fs::remove_all(mFolder, ec);
        EXPECT_FALSE(ec) << "cannot remove " << mFolder << ": " << ec.message();
        mFolder.clear();
    }

    pid_t mOwner = -1;
    std::string mFolder;
    std::optional<EnvironmentChange> mChange;
    bool mHandlerInstalled = false;
};

// GoogleTest sets the display up before the first test and tears it down
// after the last; with --gtest_repeat once for all rounds, or once for each
// where it is told to recreate environments.
[[maybe_unused]] testing::Environment* const sTestDisplay = testing::AddGlobalTestEnvironment(new TestDisplay);

}

void ExpectTestDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (sPlatform.empty())
        ADD_FAILURE() << "the test display is not in place: no test environment set it up";
    else if (!platform || platform != sPlatform)
        ADD_FAILURE() << "QT_QPA_PLATFORM is " << (platform ? "\"" + std::string(platform) + "\"" : "unset")
                      << " instead of the test display's: a test changed it and did not put it back";
}

}
