/*
 * Checks how log text is cut into fields and handed out in order. The helpers turn literals into
 * bytes and a field list into strings, so that whole lists can be compared. The tests go from
 * splitting at a start index, through typed reads that advance a position, to ending at a checksum
 * and agreement with NCString's own field reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/bufstr/ncstring.h"
#include "classlib/bufstr/nxstring.h"
#include "classlib/log/oem4hdr/noem4fields.h"

namespace {

const unsigned char* bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

std::vector<std::string> all(const NOem4Fields& f)
{
    std::vector<std::string> out;
    for (int i = 0; i < f.Count(); ++i)
        out.emplace_back(f[i]);
    return out;
}

}  // namespace

TEST(NOem4Fields, SplitsTheTextFromStart)
{
    // In the first case index 10 is just past "#LOG,COM1;". The "*" separates like a comma, so the
    // checksum digits and the line end form the last field. A start outside the text gives no
    // fields.
    struct Case {
        const char* text;
        int start;
        std::vector<std::string> fields;
    } cases[] = {
        {"#LOG,COM1;1,,2.5*AB\r\n", 10, {"1", "", "2.5", "AB\r\n"}},
        {"#LOG;1,", 5, {"1", ""}},
        // An empty body has no field, even after the header's ";".
        {"#LOG;", 5, {}},
        {"#LOG;1", 99, {}},
        {"#LOG;1", -1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(all(NOem4Fields(bytes(c.text), c.start)), c.fields) << c.text;
}

TEST(NOem4Fields, ReadsInTurnUntilNoneIsLeft)
{
    const char* text = "#H;12,-3.5,1f,\"ab\"";
    NOem4Fields f(bytes(text), 3);
    EXPECT_EQ(f.Position(), 3);
    EXPECT_EQ(f.Long(), 12);
    // "12" begins at index 3 and its comma is at 5, so the next field starts at 6.
    EXPECT_EQ(f.Position(), 6);
    EXPECT_DOUBLE_EQ(f.Double(), -3.5);
    EXPECT_EQ(f.Hex(), 0x1Fu);
    EXPECT_STREQ(f.Quoted().Chars(), "ab");
    // The four reads above used up the four fields; one more throws instead of returning an empty
    // field.
    EXPECT_THROW(f.Next(), NXSearchString);
}

TEST(NOem4Fields, ToChecksumEndsAtTheChecksumOrLineEnd)
{
    const auto f = NOem4Fields::ToChecksum("$RGE,1,2,*7F\r\n", 0, ",");
    // The empty field between the last comma and the "*" counts, which makes four.
    EXPECT_EQ(all(f), (std::vector<std::string>{"$RGE", "1", "2", ""}));
    EXPECT_TRUE(f.Has(3));
    EXPECT_FALSE(f.Has(4));
    // An index past the end reads as an empty string, just like field 3, so Has is what tells the
    // two apart.
    EXPECT_STREQ(f[4], "");
    EXPECT_EQ(NOem4Fields::ToChecksum("#H;a;b\r\n", 3, ",;").Count(), 2);
    EXPECT_EQ(NOem4Fields::ToChecksum("", 0, ",").Count(), 0);
}

// The fields split in place follow NCString's field rules: the same fields
// and the same position after each, with separators at either end, runs of
// them, a length that cuts the text, and a NUL inside it.
TEST(NOem4Fields, SplitsAsTheStringFieldReader)
{
    struct Case {
        std::string text;
        int start;
        int length;
        const char* separators;
    } cases[] = {
        {"a,b;;c*d", 0, 99, ",;*"}, {",,", 0, 99, ","},     {",a,", 0, 99, ","},   {"abc", 0, 99, ","},
        {"a,b,c", 2, 99, ","},      {"a,b,c", 0, 3, ","},   {"a,b,c", 0, 2, ","},  {"a, b\t;", 0, 99, " ;"},
        {std::string("a,b\0,c", 6), 0, 99, ","},            {"x", 1, 99, ","},     {"", 0, 99, ","},
    };
    for (const Case& c : cases) {
        NOem4Fields fields(bytes(c.text.c_str()), c.start, c.length, c.separators);
        // The range ends at the nearest of the text size, the first NUL and the given length:
        // "a,b", NUL, ",c" ends at 3 even with length 99.
        const size_t end = std::min(c.text.size(), std::min<size_t>(std::strlen(c.text.c_str()), c.length));
        NCString range(c.text.c_str() + c.start, static_cast<int>(end) - c.start);
        range.SetSeparators(c.separators, 0, 0);
        NCString field;
        std::vector<std::string> want;
        std::vector<int> positions;
        while (range.NextField(field, false)) {
            want.emplace_back(field.Chars());
            // The reader counts from the start of its range, so the start index is added to
            // compare positions in the full text.
            positions.push_back(c.start + range.Position());
        }
        EXPECT_EQ(all(fields), want) << c.text;
        for (int i = 0; i < fields.Count(); ++i) {
            // Next is called just to move on; after field i both Position and End(i) must match
            // the reader's position.
            fields.Next();
            EXPECT_EQ(fields.Position(), positions[static_cast<size_t>(i)]) << c.text << " field " << i;
            EXPECT_EQ(fields.End(i), positions[static_cast<size_t>(i)]) << c.text << " field " << i;
        }
    }
    // An empty separator set is refused with an exception.
    EXPECT_THROW(NOem4Fields(bytes("a,b"), 0, 99, ""), NXString);
}
