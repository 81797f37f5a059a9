#include "testsupport/realdata.h"

#include <fstream>

// CI must see the shared data folder; a run without it would quietly skip
// every real-file test.
TEST(RealData, SharedFolderIsReachable) {
    ORBELLE_REAL_DATA(provenance, "PROVENANCE.md");
    std::ifstream in(provenance);
    EXPECT_TRUE(in.good());
}

TEST(TempDir, IsCreatedEmptyAndRemoved) {
    std::filesystem::path kept;
    {
        testsupport::TempDir dir;
        kept = dir.path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        std::ofstream(dir / "x") << "data";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
