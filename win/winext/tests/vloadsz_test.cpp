/*
 * Checks loading of string-table entries into a caller's buffer: the copy, the fallback text for a
 * missing number, and the refusal of null pointers or a zero size.
 */
#include "win/winext/vloadsz.h"

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"

namespace {

const os::StringEntry kEntries[] = {{220, "Orbelle"}, {221, "Version %s"}};
const os::ResourceModule kModule{"test", kEntries};

TEST(LoadSz, ExistingEntryIsCopiedWithinTheBuffer) {
    char buf[64];
    EXPECT_EQ(iLoadSz(buf, sizeof buf, 221, &kModule), 10);
    EXPECT_STREQ(buf, "Version %s");
    // Size 4 leaves room for three characters and the NUL.
    EXPECT_STREQ(lpszLoadSz(buf, 4, 220, &kModule), "Orb");
}

TEST(LoadSz, MissingEntryGivesTheFallbackCutToSize) {
    char buf[64];
    // "(#R4711)" has 8 characters and the rest 25, together 33; a size of 20 below keeps 19.
    EXPECT_EQ(iLoadSz(buf, sizeof buf, 4711, &kModule), 33);
    EXPECT_STREQ(buf, "(#R4711) Internal Software Error.");
    EXPECT_EQ(iLoadSz(buf, 20, 4711, &kModule), 19);
    EXPECT_STREQ(buf, "(#R4711) Internal S");
    EXPECT_EQ(iLoadSz(buf, 1, 4711, &kModule), 0);
    EXPECT_STREQ(buf, "");
}

TEST(LoadSz, NullModuleOrBufferIsAnAssertion) {
    char buf[8];
    EXPECT_THROW(iLoadSz(buf, sizeof buf, 220, nullptr), VXInvalidPtr);
    EXPECT_THROW(iLoadSz(nullptr, 8, 220, &kModule), VXInvalidPtr);
    EXPECT_THROW(iLoadSz(buf, 0, 220, &kModule), VXAssert);
}

}  // namespace
