#pragma once
// Points the running program's folders at the generated system files (as the
// shipped folder) and a temporary user folder, for the whole test program:
// the directory server keeps the folders it finds at its first use.

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace projtest {

class ProgramFolders : public ::testing::Environment {
public:
    void SetUp() override {
        root_.emplace();
        env_.Set("ORBELLE_SHARE_DIR", std::filesystem::path(ORBELLE_PROJECT_SYSTEM_DIR).parent_path().c_str())
            .Set("XDG_DATA_HOME", (*root_ / "data").c_str())
            .Set("XDG_CONFIG_HOME", (*root_ / "config").c_str());
    }

    std::filesystem::path UserSystemFolder() const { return *root_ / "data/orbelle/SYSTEM"; }
    std::filesystem::path SettingsFolder() const { return *root_ / "config/orbelle"; }

private:
    std::optional<testsupport::TempDir> root_;
    ostest::ScopedEnv env_;
};

inline ProgramFolders* const programFolders =
    static_cast<ProgramFolders*>(::testing::AddGlobalTestEnvironment(new ProgramFolders));

}  // namespace projtest
