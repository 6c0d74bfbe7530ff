#pragma once

#include <string>

namespace velmora::test {

// A private folder tree for one test process: HOME and the XDG folders point
// into it, so nothing a test writes reaches the user's real settings or data,
// and parallel test processes never share state.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The process-wide home installed by the test entry point.
const std::string& TestHomeRoot();

// A fresh empty folder below the test home.
std::string MakeTempDir(const std::string& prefix = "t");

}  // namespace velmora::test
