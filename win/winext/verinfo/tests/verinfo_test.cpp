/*
 * Compares the program's version record, read through the getters, with the build's numbers, and
 * checks that a reader without a resource answers false.
 */
#include "win/winext/verinfo/verinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfo, TheProgramsVersionComesFromTheBuild) {
    const auto version = ProgramVersion();
    std::string text;
    ASSERT_TRUE(version->GetProductVersion(text));
    EXPECT_EQ(text, std::to_string(iProgramMajorVersion()) + "." + std::to_string(iProgramMinorVersion()));
    // The literal pins the version, so raising it in the build means changing this test too.
    EXPECT_EQ(text, "4.21");
    ASSERT_TRUE(version->GetBuildNumber(text));
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(version->GetProductName(text));
    EXPECT_EQ(text, "Orbelle");
    EXPECT_FALSE(version->GetComments(text));
    TFixedVersionInfo fixed;
    ASSERT_TRUE(version->GetFixedFileInfo(fixed));
    EXPECT_EQ(fixed.major, 4);
    EXPECT_EQ(fixed.minor, 21);
}

TEST(VersionInfo, AModuleWithoutVersionAnswersNothing) {
    TProjectRCVersion none(nullptr);
    // The preset text shows that a failed query leaves the output alone.
    std::string text = "kept";
    EXPECT_FALSE(none.GetProductVersion(text));
    EXPECT_EQ(text, "kept");
    TFixedVersionInfo fixed;
    EXPECT_FALSE(none.GetFixedFileInfo(fixed));
}

}  // namespace
