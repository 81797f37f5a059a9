// Under CTest every test program has a settings folder of its own in the
// build tree, so a test that forgets to set one never writes the user's.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/paths.h"
#include "platform/os/registry.h"

TEST(TestHome, SettingsOfATestProgramStayInItsOwnFolder)
{
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "run outside CTest: the settings folder is the caller's";
    const std::string own = std::string(build) + "/test-homes/testsupport_tests/config/orbelle";
    EXPECT_EQ(os::UserConfigFolder().string(), own);
    EXPECT_EQ(os::RegistryStore::UserFile().parent_path().string(), own);
}
