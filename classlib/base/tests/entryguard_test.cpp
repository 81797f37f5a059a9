// The entry guard: what each kind of exception is reported as, and that the
// entry answers its failure value whatever happens.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "classlib/base/entryguard.h"
#include "classlib/base/ncexception.h"

namespace {

// One way to fail and the text the report must receive. The raise field is a plain function
// pointer, so the lambdas given to it must not capture anything.
struct Case {
    const char* what;
    void (*raise)();
    std::string expected;
};

}  // namespace

TEST(EntryGuard, ReportsEachKindOfExceptionAndAnswersTheFailureValue)
{
    // Built from the same arguments as the exception thrown below, so the expected text follows
    // Describe and its wording is not fixed here.
    const NCException project("classlib/io/ncfile.cpp", 12, 200);
    const Case cases[] = {
        {"project", [] { throw NCException("classlib/io/ncfile.cpp", 12, 200); }, project.Describe()},
        {"standard", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"anything else", [] { throw 42; }, "An unexpected error occurred."},
    };
    for (const Case& c : cases) {
        std::string reported;
        // The return after raise is not reached; it gives the body its int result type. The value
        // 1 differs from -7, so a body that did run through would show.
        const int result = entryguard::Run(
            -7, [&](const std::string& text) { reported = text; }, [&] {
                c.raise();
                return 1;
            });
        EXPECT_EQ(result, -7) << c.what;
        EXPECT_EQ(reported, c.expected) << c.what;
    }
}

TEST(EntryGuard, PassesTheBodysResultAndStaysQuietWithoutAnException)
{
    bool reported = false;
    EXPECT_EQ(entryguard::Run(0, [&](const std::string&) { reported = true; }, [] { return 5; }), 5);
    EXPECT_FALSE(reported);
}

TEST(EntryGuard, AReportThatThrowsStillGivesTheFailureValue)
{
    // Two exceptions in a row: the body throws, then the report of it throws as well. The body
    // needs its written return type, as a lambda that only throws would be deduced as void.
    const long result = entryguard::Run(
        -1L, [](const std::string&) { throw std::runtime_error("no log"); },
        []() -> long { throw std::logic_error("broken"); });
    EXPECT_EQ(result, -1L);
}

TEST(EntryGuard, AProgramsMainEndsWithTheFailureStatusAndSaysWhyOnStandardError)
{
    // The capture has to be running before Main writes its message, and GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    const int status = entryguard::Main("tool", []() -> int { throw std::runtime_error("cannot read x"); });
    EXPECT_EQ(status, entryguard::kProgramFailure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: cannot read x\n");
    EXPECT_EQ(entryguard::Main("tool", [] { return 2; }), 2);
}
