#pragma once
// Access to the real files in the shared data folder and to the project's own
// fixtures. A test that needs real data is skipped when the folder is missing
// on a developer's machine, but fails under CI, where the folder must be there.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// Folder of the real data (ORBELLE_SHARED_DATA), empty when unset.
std::filesystem::path sharedDataRoot();

// The project's own fixtures folder (testdata/).
std::filesystem::path testdataRoot();

// A fresh, empty temporary folder removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

bool runningUnderCi();

}  // namespace testsupport

// Sets `var` (a std::filesystem::path) to the real file `rel` under the shared
// data folder, or skips (developer machine) / fails (CI) the test when absent.
#define ORBELLE_REAL_DATA(var, rel)                                                  \
    std::filesystem::path var = ::testsupport::sharedDataRoot() / (rel);              \
    if (::testsupport::sharedDataRoot().empty() || !std::filesystem::exists(var)) {  \
        if (::testsupport::runningUnderCi())                                          \
            FAIL() << "real data file missing under CI: " << var;                    \
        else                                                                          \
            GTEST_SKIP() << "real data not present (" << var                          \
                         << "); set ORBELLE_SHARED_DATA to the shared data folder";   \
    }
