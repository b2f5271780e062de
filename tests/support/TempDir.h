#pragma once

#include <string>

namespace testsupport {

// This process's folder under base (a temporary folder), made on first use
// and open for every user to enter; every temporary folder of the tests goes
// inside it. A process of its own removes it with all it holds once this
// process and every child forked from it have ended, however they ended: a
// test run that is killed leaves nothing behind. Empty when it cannot be
// made.
std::string scratchFolder(const std::string& base);

// A fresh folder in the scratch folder under the system's temporary folder,
// removed with all it holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

    // Writes bytes to name (relative to the folder), creating parent folders.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string mkdir(const std::string& name) const;

private:
    std::string mPath;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}
