/*
 * Exercises the text helpers and the path splitter, mostly through tables of inputs and expected
 * results. The trimming and padding helpers edit the caller's buffer in place, so the tests reload
 * or reuse that buffer on purpose. Misuse such as a zero size or a null pointer is expected to
 * throw.
 */
#include "indep/strutil/strutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "indep/except/vxbase.h"
#include "indep/strutil/pathparts.h"

namespace {

TEST(StrUtilTest, CopyTrimPad) {
    char buffer[16];
    // The size counts the terminator: 4 leaves room for three characters.
    EXPECT_STREQ(lpszStrCopyN(buffer, "abcdef", 4), "abc");
    EXPECT_STREQ(lpszStrCopyN(buffer, "ab", 4), "ab");
    EXPECT_THROW(lpszStrCopyN(buffer, "ab", 0), VXAssert);
    EXPECT_THROW(lpszStrCopyN(buffer, nullptr, 4), VXInvalidPtr);

    struct Case {
        const char* in;
        const char* right;
        const char* left;
        const char* rightWhite;
        const char* leftWhite;
    } cases[] = {
        {"   ", " ", "", " ", ""},
        {" a b  ", " a b", "a b  ", " a b", "a b  "},
        {"\t a\t ", "\t a\t", "\t a\t ", "\t a", "a\t "},
        {"", "", "", "", ""},
    };
    // Each trim changes the buffer, so the input is copied in again before the next one.
    for (const Case& c : cases) {
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(lpszTrimRightBlanks(buffer), c.right) << '"' << c.in << '"';
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(lpszTrimLeftBlanks(buffer), c.left) << '"' << c.in << '"';
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(lpszTrimRightWhite(buffer), c.rightWhite) << '"' << c.in << '"';
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(lpszTrimLeftWhite(buffer), c.leftWhite) << '"' << c.in << '"';
    }
    std::strcpy(buffer, "ab");
    EXPECT_STREQ(lpszPadRight(buffer, 5, sizeof buffer), "ab   ");
    // The text is already five characters wide; a smaller width must not cut it.
    EXPECT_STREQ(lpszPadRight(buffer, 3, sizeof buffer), "ab   ");
    // Sixteen characters and the terminator would need 17 bytes, one more than the buffer has.
    EXPECT_THROW(lpszPadRight(buffer, 16, sizeof buffer), VXAssert);
}

TEST(StrUtilTest, ShortenPath) {
    struct Case {
        const char* path;
        int maxLen, outSize;
        const char* expected;
    } cases[] = {
        {"C:\\very\\long\\directory\\name\\file.txt", 25, 26, "C:\\...\\name\\file.txt"},
        {"C:\\short.txt", 25, 26, "C:\\short.txt"},
        {"/home/user/projects/orbelle/site/file.txt", 25, 0, "/.../site/file.txt"},
        {"C:\\dir\\averyveryverylongname.extension", 10, 64, "averyveryverylongname"},
        {"C:\\dir\\name.txt", 9, 64, "name.txt"},
        {nullptr, 10, 11, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // The filler leaves no zero byte in out, so the comparison depends on the function writing
        // its own terminator.
        std::memset(out, 'x', sizeof out);
        // An outSize of 0 in a row means maxLen + 1, just enough for the longest result and its
        // terminator.
        lpszShortenPath(c.path, c.maxLen, out, c.outSize ? c.outSize : c.maxLen + 1);
        EXPECT_STREQ(out, c.expected) << (c.path ? c.path : "(null)");
    }
    char out[8];
    EXPECT_THROW(lpszShortenPath("x", -1, out, sizeof out), VXAssert);
}

TEST(StrUtilTest, ValidityAndComparison) {
    EXPECT_FALSE(boIsValidString(nullptr));
    EXPECT_TRUE(boIsValidString(""));
    EXPECT_TRUE(boIsValidString("abc"));
    // The literal is split because a hex escape would otherwise take in the letters a, b and c as
    // further digits.
    EXPECT_FALSE(boIsValidString("\x01" "abc"));
    EXPECT_FALSE(boIsValidString("\xE9t\xE9"));
    EXPECT_LT(iStrCmp("ABC", "abc"), 0);
    EXPECT_EQ(iStrCmpI("ABC", "abc"), 0);
    EXPECT_LT(iStrCmpI("abc", "ABD"), 0);
    // When one text is the start of the other, the longer one is greater.
    EXPECT_GT(iStrCmpI("abcd", "ABC"), 0);
}

TEST(PathPartsTest, SplitsBothSeparators) {
    struct Case {
        const char* path;
        const char *drive, *directory, *name, *extension;
    } cases[] = {
        {"C:\\dir\\sub\\file.tar.gz", "C:", "\\dir\\sub\\", "file.tar", ".gz"},
        {"/home/u/notes", "", "/home/u/", "notes", ""},
        {"//server/share/x.y", "//server/share", "/", "x", ".y"},
        {"name.txt", "", "", "name", ".txt"},
    };
    for (const Case& c : cases) {
        VPathParts p = vSplitPath(c.path);
        EXPECT_EQ(p.drive, c.drive) << c.path;
        EXPECT_EQ(p.directory, c.directory) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
        EXPECT_EQ(p.extension, c.extension) << c.path;
        // Joining the parts must give back the path exactly, separators included.
        EXPECT_EQ(strJoinPath(p), c.path);
    }
}

}  // namespace
