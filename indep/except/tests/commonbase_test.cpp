// Every exception family of the class library and the foundation derives
// from the one common base, and a top-level handler describes each of them
// through it without knowing the family.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "classlib/base/ncexception.h"
#include "classlib/base/orbexception.h"
#include "classlib/log/ndata.h"
#include "indep/almanac/factory/paralmab.h"
#include "indep/except/vxbase.h"
#include "indep/math/geostruc.h"
#include "indep/parser/parlogab/parlogab.h"
#include "indep/project/projerr.h"

namespace {

// Folds the check over the pack with &&, so a single type that does not derive from
// OrbelleException makes the whole constant false.
template <class... T>
constexpr bool kAllDerive = (std::is_base_of_v<OrbelleException, T> && ...);
// Checked at compile time: a family that loses the common base breaks the build of this test
// instead of falling through to a general text at run time.
static_assert(kAllDerive<xmsg, xalloc, VXBase, VXAssert, VXInvalidPtr, NCException, NCListError, nExcept,
                         nTimeSetExcept, VXLogData, VXProjection, VXInvalidHeaderRevision, VXInvalidFile,
                         VXNoConvergence, VAlmanacAbstractParser::VXAlmanacParser>);

std::string described(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        // Called from inside the handler, because the exception counts as the current one only
        // until the handler is left.
        return sDescribeCurrentException();
    }
    return "(nothing thrown)";
}

TEST(CommonExceptionBase, TopLevelHandlerDescribesEveryFamily) {
    struct Case {
        std::function<void()> raise;
        std::string text;
    };
    // The two NCException rows differ in the last argument: without a text the error number, file
    // and line are described, with one the text stands alone. The last two rows lie outside the
    // common base: a standard exception still gives its what(), and a thrown int gives a fixed
    // sentence.
    const Case cases[] = {
        {[] { vThrowAssert("indep/foo/bar.cpp", 42); }, "Assertion Failed: General\r\nindep/foo/bar.cpp - line 42"},
        {[] { throw NCException("classlib/io/ncfile.cpp", 7, 3); }, "error 3 raised in classlib/io/ncfile.cpp line 7"},
        {[] { throw NCException(3, "classlib/io/ncfile.cpp", 7, nullptr, nullptr, "Disk full"); }, "Disk full"},
        {[] { throw nTimeSetExcept(11, "week seconds"); }, "week seconds"},
        {[] { throw VXProjection(5); }, "The coordinate conversion failed (projection error 5)."},
        {[] { throw VXNoConvergence("geodetic", "indep/math/geostruc.cpp", 50); },
         "geodetic did not converge in 50 iterations."},
        {[] { throw VAlmanacAbstractParser::VXAlmanacParser(1); },
         "The almanac file cannot be opened. Check that it exists and that you may read it."},
        {[] { throw std::runtime_error("plain"); }, "plain"},
        {[] { throw 42; }, "An unexpected error occurred."},
    };
    for (const Case& c : cases) EXPECT_EQ(described(c.raise), c.text);
}

TEST(CommonExceptionBase, SourceFileAndLineAreRecordedInTheBase) {
    try {
        vThrowAssert("indep/foo/bar.cpp", 42);
    } catch (const OrbelleException& e) {
        EXPECT_EQ(e.SourceFile(), "indep/foo/bar.cpp");
        EXPECT_EQ(e.SourceLine(), 42);
    }
    try {
        NC_THROW(NCException, 9);
    } catch (const OrbelleException& e) {
        // The build strips the project root: the path is relative to it.
        EXPECT_EQ(e.SourceFile(), "indep/except/tests/commonbase_test.cpp");
        // The line is that of the NC_THROW above and moves with edits, so the test asks just for a
        // positive number.
        EXPECT_GT(e.SourceLine(), 0);
    }
}

}  // namespace
