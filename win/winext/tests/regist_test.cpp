/*
 * Exercises the registry helpers against a store kept in a file of a temporary folder, so that no
 * test sees another's values. Values are written and read back through the settings helper; a
 * second helper derives log names from a configuration value that the test changes under it. The
 * last test goes down to the key class and makes saving fail, to see the status passed up.
 */
#include "win/winext/regist.h"

#include <fstream>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"

namespace {

class RegistryHelperTest : public ::testing::Test {
protected:
    // Must stay ahead of store_: members are built in order, and the store's path is made from
    // this folder.
    testsupport::TempDir dir_;
    os::RegistryStore store_{dir_ / "registry.ini"};
};

TEST_F(RegistryHelperTest, ValuesRoundTrip) {
    // The trailing backslash is dropped: the next line finds the key without it.
    PRegistryHelper reg(store_, "Software\\Travek\\Orbelle 3.2\\");
    EXPECT_TRUE(store_.KeyExists("Software\\Travek\\Orbelle 3.2"));
    EXPECT_EQ(reg.SetDWord("Welcome", -2), PRegistryHelper::kStatusOk);
    EXPECT_EQ(reg.GetDWord("Welcome"), -2);
    EXPECT_EQ(reg.GetDWord("Missing"), 0);
    EXPECT_EQ(reg.GetDWord(nullptr), 0);

    const char* path = "/home/u/Field/";
    // The length passed here counts the NUL; the call for "Short" below passes 3 without one, and
    // both read back properly ended.
    EXPECT_TRUE(reg.SetString("CurrentPath1", path, static_cast<int>(strlen(path)) + 1));
    char buf[64] = "unchanged";
    reg.ReadString("Missing", buf, sizeof buf);
    EXPECT_STREQ(buf, "unchanged");
    reg.ReadString("CurrentPath1", buf, sizeof buf);
    EXPECT_STREQ(buf, path);
    // Six bytes hold five characters and the NUL.
    reg.ReadString("CurrentPath1", buf, 6);
    EXPECT_STREQ(buf, "/home");
    EXPECT_TRUE(reg.SetString("Short", "abcdef", 3));
    reg.ReadString("Short", buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
    // A text read as a number, or a number read as text, gives nothing.
    EXPECT_EQ(reg.GetDWord("Short"), 0);
    // The buffer still holds "abc" from the read before, which shows that a value of the wrong
    // type leaves it untouched.
    reg.ReadString("Welcome", buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
}

TEST_F(RegistryHelperTest, LogNamesFollowTheConfigurationType) {
    PRegistryHelper orbelle(store_, "Software\\Travek\\Orbelle");
    // Built before any configuration type is stored, so the loop proves that the value is looked
    // up on each call and not kept from construction.
    PLogNameHelper logs(store_);
    struct Case {
        // Known types give the family one higher, as 6 gives 7; the unknown 9 and -1 give family
        // 0.
        int32_t configType;
        int32_t family;
        const char* formatted;
        int count;
        const char* first;
        const char* last;
    } cases[] = {
        {0, 1, "5", 12, "PRTKB", "RTCM1819"},   {1, 2, "5_IS", 16, "RTKPOSB", "RTCM1006"},
        {2, 3, "5_IS", 16, "RTKPOSB", "RTCM1006"}, {3, 4, "5", 12, "PRTKB", "RTCM1819"},
        {6, 7, "5_IS", 16, "RTKPOSB", "RTCM1006"}, {9, 0, "", 0, "RTKPOSB", "RTCM1006"},
        {-1, 0, "", 0, "RTKPOSB", "RTCM1006"},
    };
    for (const auto& c : cases) {
        orbelle.SetDWord("ConfigType", c.configType);  // takes effect at once
        // The marker must be replaced even for an unknown type, where the result is an empty text.
        char buf[16] = "xx";
        logs.FormatLogName(5, buf, sizeof buf);
        EXPECT_STREQ(buf, c.formatted) << c.configType;
        EXPECT_EQ(logs.GetFamily(), c.family);
        EXPECT_EQ(logs.GetLogCount(), c.count);
        EXPECT_STREQ(logs.GetLogName(0), c.first);
        // Families 1 and 4 have 12 names. An unknown type reports a count of 0, yet its names
        // still come from the table of 16, so the bounds are tested against the table and not the
        // count.
        int size = (c.family == 1 || c.family == 4) ? 12 : 16;
        EXPECT_STREQ(logs.GetLogName(size - 1), c.last);
        EXPECT_EQ(logs.GetLogName(size), nullptr);
        EXPECT_EQ(logs.GetLogName(-1), nullptr);
    }
}

// The key under the helper: made only when asked, and a store that cannot be
// saved reports the registry's failure status.
TEST_F(RegistryHelperTest, RegKeyCreatesOnlyWhenAskedAndReportsFailedWrites) {
    const owl::TRegKey looked(store_, "Software\\Travek\\Lookup", owl::TRegKey::TCreateOK::No);
    EXPECT_FALSE(looked.Exists());
    EXPECT_FALSE(store_.KeyExists("Software\\Travek\\Lookup"));
    EXPECT_FALSE(looked.QueryValue("Any").has_value());

    owl::TRegKey made(store_, "Software\\Travek\\Made");
    EXPECT_TRUE(store_.KeyExists("Software\\Travek\\Made"));
    EXPECT_EQ(made.SetValue("N", os::RegValue::DWord(7)), owl::TRegKey::kStatusOk);
    EXPECT_EQ(made.QueryValue("N"), os::RegValue::DWord(7));

    // The store's folder is a plain file: nothing can be saved there.
    { std::ofstream(dir_ / "blocked") << "x"; }
    owl::TRegKey blocked(os::RegistryStore(dir_ / "blocked" / "registry.ini"), "Software\\Travek");
    EXPECT_FALSE(blocked.Exists());
    EXPECT_EQ(blocked.SetValue("N", os::RegValue::DWord(7)), owl::TRegKey::kStatusIoFailed);
    PRegistryHelper helper(os::RegistryStore(dir_ / "blocked" / "registry.ini"), "Software\\Travek");
    EXPECT_EQ(helper.SetDWord("N", 7), PRegistryHelper::kStatusIoFailed);
    // After the failed write the value reads as 0, just like a missing one.
    EXPECT_EQ(helper.GetDWord("N"), 0);
}

}  // namespace
