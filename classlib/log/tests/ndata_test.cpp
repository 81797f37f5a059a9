/*
 * Checks what the log decoders share: the error reports of nData, the guard around Decode, the
 * length of a framed message, the message list nDataMsg and the set-or-raise holder NInitialize. A
 * report adds a text with a severity to the list and sets the decoder's status. DecodeGuarded
 * turns whatever Decode throws into such a report and a result of 0. Small decoders defined here
 * stand in for real ones.
 */
#include <clocale>
#include <new>

#include <gtest/gtest.h>

#include "classlib/base/ncexception.h"
#include "classlib/log/ndata.h"

namespace {

// Supplies the Decode that nData needs in order to be instantiated. The tests call the report
// methods directly.
struct Probe : nData {
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }
};

// Copies the linked list into a vector, so that severities, texts and their order can be compared
// in one step.
std::vector<std::pair<int, std::string>> messages(const nDataMsg& m)
{
    std::vector<std::pair<int, std::string>> out;
    for (auto* n = m.First(); n; n = n->next)
        out.emplace_back(n->severity, n->text);
    return out;
}

TEST(nData, FreshDecoderIsNotDecoded)
{
    EXPECT_EQ(Probe().GetStatus(), N_NOT_DECODED);
}

TEST(nData, ReportTextsAndStatus)
{
    Probe p;
    nDataMsg m;
    p.InvalidField(m, 2, "prn", "value of %i", 40);
    EXPECT_EQ(p.GetStatus(), N_INVALID_FIELD);
    p.BoundExceeded(m, 5, "hgtstd", 1e11);
    // Just below 1e11 the number is still printed, while 1e11 itself becomes "a very large
    // amount". The printed value ends in .899994 because that is the nearest double to
    // 99999999999.9.
    p.BoundExceeded(m, 5, "hgtstd", 99999999999.9);
    p.LimitExceeded(m, 7, "doppler", 25000.5, 25000);
    EXPECT_EQ(p.GetStatus(), N_BOUND_EXCEEDED);  // the later report wins
    p.NotEnoughFields(m);
    EXPECT_EQ(p.GetStatus(), N_NOT_ENOUGH_FIELDS);
    p.ReportError(m, "week seconds");
    EXPECT_EQ(p.GetStatus(), N_ERROR_CAUGHT);

    const std::vector<std::pair<int, std::string>> want = {
        {3, "field 2 prn has an invalid value of 40"},
        {2, "field 5 hgtstd exceeds bounds by a very large amount"},
        {2, "field 5 hgtstd exceeds bounds by 99999999999.899994"},
        {2, "field 7 doppler value of 25000.500000 exceeds limit of 25000.000000"},
        {3, "not enough fields"},
        {3, "week seconds"},
    };
    EXPECT_EQ(messages(m), want);
    EXPECT_EQ(m.Count(), 6);
    EXPECT_EQ(m.HighestSeverity(), 3);
}

// A German locale writes the decimal point as a comma, which must not reach the report texts.
TEST(nData, NumbersIgnoreTheProcessLocale)
{
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    Probe p;
    nDataMsg m;
    p.BoundExceeded(m, 1, "x", 1.5);
    // Reset before the check, so that the locale does not carry over into later tests even if the
    // check fails.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(m.First()->text, "field 1 x exceeds bounds by 1.500000");
}

// Raises one kind of exception for each value of which. The status is set to N_DECODED first, so
// the test can see that the guard replaces it.
struct Throwing : nData {
    int which = 0;
    int Decode(nDataMsg& msg, const unsigned char*) override
    {
        msg.Clear();
        SetStatus(N_DECODED);
        if (which == 1)
            throw nTimeSetExcept(11, "week seconds");
        if (which == 2)
            throw NCException("nserdat", 405, -1);
        if (which == 3)
            throw std::bad_alloc();
        if (which == 4)
            throw NCException(109, "ncstring", 79, nullptr, nullptr, "not enough fields");
        if (which == 5)
            throw 42;
        return 7;
    }
};

// Without an exception the result 7 and the status pass through unchanged. An exception that has
// no text is described by its file, line and code, and a thrown int, which is no std::exception,
// gets a fixed text.
TEST(nData, GuardedDecodeReportsWhatWasRaised)
{
    const unsigned char raw[] = "$X*58\r\n";
    struct Case {
        int which;
        int result;
        int status;
        const char* text;
    } cases[] = {
        {0, 7, N_DECODED, nullptr},
        {1, 0, N_ERROR_CAUGHT, "week seconds"},
        {2, 0, N_ERROR_CAUGHT, "error -1 raised in nserdat line 405"},
        {3, 0, N_ERROR_CAUGHT, "std::bad_alloc"},
        {4, 0, N_ERROR_CAUGHT, "not enough fields"},
        {5, 0, N_ERROR_CAUGHT, "unexpected error while decoding"},
    };
    for (const auto& c : cases) {
        Throwing d;
        d.which = c.which;
        nDataMsg m;
        EXPECT_EQ(d.DecodeGuarded(m, raw), c.result);
        EXPECT_EQ(d.GetStatus(), c.status);
        if (c.text) {
            ASSERT_EQ(m.Count(), 1);
            EXPECT_EQ(m.First()->text, c.text);
            EXPECT_EQ(m.First()->severity, 3);
        }
    }
}

TEST(nData, MessageLength)
{
    const unsigned char oem3[] = {0xAA, 0x44, 0x11, 0, 14, 0, 0, 0, 108, 0, 0, 0};
    const unsigned char oem4[] = {0xAA, 0x44, 0x12, 28, 43, 0, 0, 0, 0x2C, 0x01};
    EXPECT_EQ(nMessageLength(oem3), 108);
    // The body length 0x012C is 300, to which the 28-byte header and the 4-byte CRC are added. The
    // OEM3-style length already counts its header.
    EXPECT_EQ(nMessageLength(oem4), 300 + 32);
    // An ASCII message is counted up to and including its line feed.
    EXPECT_EQ(nMessageLength(reinterpret_cast<const unsigned char*>("$X*58\r\n")), 7);
    EXPECT_EQ(nMessageLength(nullptr), 0);
}

// An empty list and one that holds only a message of severity 0 both give 0 as the highest
// severity, so Count is what tells them apart.
TEST(nDataMsg, ClearAndSeverityZero)
{
    nDataMsg m;
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    m.Add(0, "quiet");
    EXPECT_EQ(m.HighestSeverity(), 0);
    m.Add(2, "warn");
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.HighestSeverity(), 0);
    EXPECT_EQ(m.First(), nullptr);
}

// Clear returns the holder to its unset state, so the value set before must not be readable
// afterwards.
TEST(NInitialize, UnsetReadRaises)
{
    NInitialize<double> v;
    EXPECT_THROW(v.Get(), nInitializeExcept);
    v.Set(2.5);
    EXPECT_EQ(v.Get(), 2.5);
    v.Clear();
    try {
        v.Get();
        FAIL();
    } catch (const nInitializeExcept& e) {
        EXPECT_EQ(e.Message(), "data not set");
    }
}

}  // namespace
