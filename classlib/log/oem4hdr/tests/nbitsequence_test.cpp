// Status bit reporters: one message per change, with the text of the state.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/oem4hdr/nbitsequence.h"

namespace {

// Severity and text of one diagnostic. The defaulted equality lets a test compare a whole list at
// once, order included.
struct Said {
    int severity;
    std::string text;
    bool operator==(const Said&) const = default;
};

std::vector<Said> said(const nDataMsg& msg)
{
    std::vector<Said> out;
    for (const nDataMsg::Node* n = msg.First(); n; n = n->next)
        out.push_back({n->severity, n->text});
    return out;
}

// Prefix shared by the status texts, so that the tests spell out just the part that differs.
std::string field(const char* text)
{
    return std::string("field 1 Header: receiver status indicates ") + text;
}

// Feeds bits one by one and records the text index reported at each (0 none).
std::vector<int> feed(NBitSequence& r, const std::vector<int>& bits)
{
    std::vector<int> out;
    for (int b : bits) {
        // A new message per bit, so that the count below belongs to this update alone.
        nDataMsg msg;
        r.Update(msg, b);
        if (msg.Count() == 0) {
            out.push_back(0);
            continue;
        }
        EXPECT_EQ(msg.Count(), 1);
        const std::string t = msg.First()->text;
        // Takes the index from the last character, "t3" giving 3, so the texts set up by a test
        // must end in a single digit.
        out.push_back(t.back() - '0');
    }
    return out;
}

// kind is the number of texts given to Setup; texts holds the index expected after each bit, 0
// where nothing is said.
struct SequenceCase {
    int kind;
    std::vector<int> bits;
    std::vector<int> texts;
};

TEST(NBitSequence, ReportsTheTextOfEachStateOnChangesOnly)
{
    // With two texts, the leading zeros are silent, the first 1 says t1, the repeated 1 nothing
    // and the 0 says t2. With four, a sequence starting at 1 uses t1 and t2 once and then
    // alternates t3 and t4, while one starting at 0 goes straight to t3. With three, t2 serves
    // every drop to 0.
    const SequenceCase cases[] = {
        {2, {0, 0, 1, 1, 0}, {0, 0, 1, 0, 2}},
        {4, {1, 0, 1, 0, 1, 0}, {1, 2, 3, 4, 3, 4}},
        {4, {0, 1, 0, 1}, {0, 3, 4, 3}},
        {3, {1, 0, 1, 0, 1}, {1, 2, 3, 2, 3}},
        {3, {0, 1, 0}, {0, 3, 2}},
    };
    for (const SequenceCase& c : cases) {
        // The reporter remembers earlier bits, so each case needs its own.
        NBitSequence r;
        if (c.kind == 2)
            r.Setup(3, "t1", 1, "t2");
        else if (c.kind == 3)
            r.Setup(1, "t1", 1, "t2", 3, "t3");
        else
            r.Setup(1, "t1", 1, "t2", 3, "t3", 3, "t4");
        EXPECT_EQ(feed(r, c.bits), c.texts) << "kind " << c.kind;
    }
}

TEST(NBitSequence, AfterResetNothingIsReported)
{
    NBitSequence r;
    r.Setup(3, "t1", 1, "t2");
    r.Reset();
    EXPECT_EQ(feed(r, {1, 0, 1, 1, 0}), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(r.State(), 4);
}

TEST(NSelfTstOem4, ReportsWordChangesInBitOrder)
{
    NSelfTstOem4 s;
    nDataMsg msg;
    // Bit 0 is reported before bit 18, each with its own severity.
    s.Update(msg, 1u << 0 | 1u << 18);
    EXPECT_EQ(said(msg), (std::vector<Said>{{3, field("an error")}, {1, field("no almanac")}}));
    EXPECT_EQ(s.GetStatusWord(), 1u << 0 | 1u << 18);

    // Update appends to the message, so it is cleared before the next check.
    msg.Clear();
    s.Update(msg, 1u << 0 | 1u << 18);
    EXPECT_EQ(msg.Count(), 0);

    s.Update(msg, 0);
    EXPECT_EQ(said(msg),
              (std::vector<Said>{{1, field("no error")}, {1, field("an almanac present")}}));

    msg.Clear();
    // The same bit 18 now has another text and severity 3, because the almanac had been present in
    // between.
    s.Update(msg, 1u << 18);
    EXPECT_EQ(said(msg), (std::vector<Said>{{3, field("almanac disappeared")}}));
}

TEST(NSelfTstOem4, HighBitsReachTheirReportersAndBit28HasNone)
{
    NSelfTstOem4 s;
    nDataMsg msg;
    // Set, cleared and set again, to show that no change of this bit is reported.
    s.Update(msg, 1u << 28);
    s.Update(msg, 0);
    s.Update(msg, 1u << 28);
    EXPECT_EQ(msg.Count(), 0);

    s.Update(msg, 1u << 29 | 1u << 31);
    EXPECT_EQ(said(msg), (std::vector<Said>{{1, field("aux3 bit set")}, {1, field("aux1 bit set")}}));

    msg.Clear();
    // A second object, without the history of s; its three updates collect in one message.
    NSelfTstOem4 t;
    t.Update(msg, 1u << 23);
    t.Update(msg, 0);
    t.Update(msg, 1u << 23);
    EXPECT_EQ(said(msg), (std::vector<Said>{{1, field("external oscillator locked")},
                                            {3, field("external oscillator not locked")},
                                            {3, field("external oscillator locked again")}}));
}

}  // namespace
