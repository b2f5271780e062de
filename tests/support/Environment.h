#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Changes to the process environment that are put back as they were when
// the object goes: a variable that was unset is unset again.
//
// The environment belongs to the whole process and nothing guards it: a
// change while another thread reads it (the toolkit's, a test's own) is a
// data race. Make the object before the test starts the toolkit or any
// thread of its own, and let it go after they have ended.
class EnvironmentChange {
public:
    EnvironmentChange() = default;
    ~EnvironmentChange();
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

    EnvironmentChange& set(const std::string& name, const std::string& value);
    EnvironmentChange& unset(const std::string& name);

private:
    void remember(const std::string& name);

    // Each variable's value from before its first change.
    std::vector<std::pair<std::string, std::optional<std::string>>> mBefore;
    bool mRaceReported = false;
};

}
