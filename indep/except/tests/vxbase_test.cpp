/*
 * Tests the assertion exceptions from throw to text. The throwing functions and vAssert are called
 * with known positions, and the caught object must show the kind, file and line in what(), while
 * why() also holds the hidden severity marker.
 */
#include "indep/except/vxbase.h"

#include <gtest/gtest.h>

#include <string>

#include "indep/except/exctext.h"

namespace {

std::string visibleText(const xmsg& e) { return e.what(); }

TEST(VXAssertTest, ThrowAssertNamesKindFileAndLine) {
    try {
        vThrowAssert("indep/foo/bar.cpp", 42);
        FAIL() << "no throw";
    } catch (const VXBase& e) {
        EXPECT_NE(dynamic_cast<const VXAssert*>(&e), nullptr);
        EXPECT_EQ(visibleText(e), "Assertion Failed: General\r\nindep/foo/bar.cpp - line 42");
        EXPECT_EQ(iGetExceptionSeverity(e.why()), kXSeverityFatal);
    }
}

TEST(VXAssertTest, InvalidPtrKindTexts) {
    // Kinds outside the known range, 7 and -1 here, must give "Unknown" rather than fail, as the
    // text is built while an error is being reported.
    struct Case {
        int kind;
        const char* text;
    } cases[] = {{0, "General"}, {1, "Unknown"}, {2, "Null Pointer"}, {3, "Bad Cast"}, {7, "Unknown"}, {-1, "Unknown"}};
    for (const Case& c : cases) {
        try {
            vThrowInvalidPtr("p.h", 9, c.kind);
            FAIL() << "no throw";
        } catch (const VXInvalidPtr& e) {
            EXPECT_EQ(visibleText(e), std::string("Assertion Failed: ") + c.text + "\r\np.h - line 9") << c.kind;
        }
    }
}

TEST(VXAssertTest, InvalidPtrIsAnAssertion) {
    EXPECT_THROW(vThrowInvalidPtr("x", 1, kXKindNullPointer), VXAssert);
}

TEST(VXAssertTest, AssertHelperNamesThisSourceFileAndLine) {
    // The + 2 counts from this line to the vAssert call, so the lines between must not change in
    // number.
    int expectedLine = __LINE__ + 2;
    try {
        vAssert(1 + 1 == 3);
        FAIL() << "no throw";
    } catch (const VXAssert& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("vxbase_test.cpp - line " + std::to_string(expectedLine)), std::string::npos) << text;
    }
    EXPECT_NO_THROW(vAssert(true));
}

TEST(VXAssertTest, StoredTextKeepsMarkerBehindNul) {
    VXAssert e("f.cpp", 3, kXKindGeneral);
    const std::string& stored = e.why();
    // what() ends at the NUL, so the stored text is longer by two: the NUL and the letter 'F' for
    // fatal.
    ASSERT_EQ(stored.size(), std::string(e.what()).size() + 2);
    EXPECT_EQ(stored[stored.size() - 2], '\0');
    EXPECT_EQ(stored.back(), 'F');
}

}  // namespace
