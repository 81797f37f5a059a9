#pragma once
// What the communication dialogs' tests share: utility settings in a test
// folder, and the place screenshots go.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "win/apps/dunmoth/quintabe/tests/testserver.h"
#include "win/apps/dunmoth/params/apputsh.h"

namespace commtest {

// The utility settings in a given file.
class TTestSettings : public VUtilityApplicationHelper {
public:
    explicit TTestSettings(std::string ini) : ini_(std::move(ini)) {}
    std::string& GetIniFileName(std::string& path) override { return path = ini_; }

private:
    std::string ini_;
};

}  // namespace commtest
