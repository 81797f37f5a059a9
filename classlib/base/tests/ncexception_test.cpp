/*
 * Tests what an NCException carries from the throw to the handler: code, source, line, compile
 * stamp and message. It covers the short constructor, the full one, the throwing macro, the
 * cutting of long texts, copying and the list error derived from it.
 */
#include "classlib/base/ncexception.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// A derived type with the inherited constructors, so that the macro is tried with a class other
// than the base and caught through a base reference.
class NXProbe : public NCException {
public:
    using NCException::NCException;
};

TEST(NCException, SourceLineCodeFormHasNoCompileStampAndNoMessage)
{
    NCException e("classlib/x.cpp", 42, 7);
    EXPECT_EQ(e.Code(), 7);
    EXPECT_EQ(e.Line(), 42);
    EXPECT_STREQ(e.Source(), "classlib/x.cpp");
    EXPECT_STREQ(e.CompileDate(), "Compile date not set.");
    EXPECT_STREQ(e.CompileTime(), "Compile time not set.");
    EXPECT_STREQ(e.Message(), "");
}

TEST(NCException, ThrowMacroRecordsRaisingFileLineAndStamp)
{
    int line = 0;
    try {
        // Names the line below, where the macro stands. The two lines must stay next to each
        // other.
        line = __LINE__ + 1;
        NC_THROW_MSG(NXProbe, 12, "broken");
    } catch (const NCException& e) {
        EXPECT_EQ(e.Code(), 12);
        EXPECT_EQ(e.Line(), line);
        // Relative to the project root, not the build machine's folders.
        EXPECT_STREQ(e.Source(), "classlib/base/tests/ncexception_test.cpp");
        EXPECT_STREQ(e.CompileDate(), __DATE__);
        EXPECT_STREQ(e.CompileTime(), __TIME__);
        EXPECT_STREQ(e.Message(), "broken");
        // Leaves before the FAIL below, which is reached only when nothing was thrown.
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(NCException, OverlongTextsAreCutToTheirFields)
{
    const std::string longText(5000, 'x');
    // This form takes the code first and the line third, while the short form takes source, line,
    // code. Each length expected below is one less than a round field size, the last place being
    // the terminator: 99 of 100, 1023 of 1024, 255 of 256.
    NCException e(1, longText.c_str(), 3, longText.c_str(), longText.c_str(), longText.c_str());
    EXPECT_EQ(std::strlen(e.Message()), 99u);
    EXPECT_EQ(std::strlen(e.Source()), 1023u);
    EXPECT_EQ(std::strlen(e.CompileDate()), 255u);
    EXPECT_EQ(std::strlen(e.CompileTime()), 255u);
}

TEST(NCException, CopiesByValue)
{
    NCException a(5, "a.cpp", 1, "d", "t", "m");
    NCException b = a;
    // The original is changed after the copy, so texts shared between the two would show up in b.
    a.Set(6, "b.cpp", 2, "d2", "t2", "n");
    EXPECT_EQ(b.Code(), 5);
    EXPECT_STREQ(b.Source(), "a.cpp");
    EXPECT_STREQ(b.Message(), "m");
}

TEST(NCListError, CarriesListSourceAndCode)
{
    try {
        throw NCListError("NCList", 10, NCListError::kIndexBeyondCount);
    } catch (const NCException& e) {
        EXPECT_STREQ(e.Source(), "NCList");
        EXPECT_EQ(e.Code(), 3);
    }
}

}  // namespace
