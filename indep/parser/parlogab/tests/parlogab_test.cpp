// The driver of the log parser framework, over a small family of its own:
// records are "<" kind digit, type digit, count digit ">"; type 9 fails to
// build and a record of count n answers Next n times.

#include "indep/parser/parlogab/parlogab.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/parser/parlogab/txtscan.h"

namespace {

class CountedLog : public VLogData {
public:
    CountedLog(int kind, int type, int count) : VLogData(99, kind, type), left_(count) {}
    // Answers true left_ times and false from then on, which Drain shows as that many plus signs.
    bool Next() override { return left_-- > 0; }

private:
    int left_;
};

class ToyBuilder : public VLogBuilderAbstract {
public:
    // The record holds "<", kind, type, count and ">" as framed below, so "<212>" gives kind 2,
    // type 1 and two further steps.
    std::unique_ptr<VLogData> Build(int kind, const char* record, int) override {
        const int type = record[2] - '0';
        // Type 9 throws, which the driver counts as damaged if the masks pass it; type 0 gives
        // null, which it skips uncounted.
        if (type == 9)
            throw VXLogData(type, kind, 99);
        if (type == 0)
            return nullptr;  // unknown type
        return std::make_unique<CountedLog>(kind, type, record[3] - '0');
    }
};

// Frames with a hand-written byte loop, the yardstick for ScanToRecord in the scanning parser
// below. It does not own its stream, as the tests keep theirs on the stack.
class ToyParser : public VLogParserAbstract {
public:
    explicit ToyParser(std::istream* s, int64_t limit = kNoPosition) : VLogParserAbstract(s, 0, limit) {}
    // Counts whole frames, including the ones the builder then refuses.
    int framed = 0;

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override { return std::make_unique<ToyBuilder>(); }
    void ReadRecord(int* length, char* record, int* kind) override {
        *length = *kind = 0;
        VByteSource& in = Source();
        for (int c = in.Get(); c != VByteSource::kEnd; c = in.Get()) {
            // Tested after the byte is taken, so a start counts only if the position past it is
            // short of the limit: with limit 3, "xx<111>" frames nothing. The rest of a record may
            // lie behind the limit.
            if (AtLimit())
                return;
            if (c != '<')
                continue;
            if (in.Position() == lastPosition_)
                return;
            lastPosition_ = in.Position();
            record[0] = '<';
            if (in.Read(record + 1, 4) != 4 || record[4] != '>') {
                // Going back to just past the "<" lets a start inside the failed frame be found:
                // "<<<111>>" fails at offsets 0 and 1 and frames "<111>" at 2.
                in.Seek(lastPosition_);
                continue;
            }
            ++framed;
            *length = 5;
            *kind = record[1] - '0';
            return;
        }
    }
};

// The same family framed through the framework's scan.
class ScanningToyParser : public ToyParser {
public:
    using ToyParser::ToyParser;

protected:
    void ReadRecord(int* length, char* record, int* kind) override {
        *length = *kind = 0;
        // The scan's result can be ignored, since length and kind stay 0 unless a frame succeeds.
        // On failure the lambda only returns false, as ScanToRecord itself goes back.
        ScanToRecord("<", [&](int) {
            record[0] = '<';
            if (Source().Read(record + 1, 4) != 4 || record[4] != '>')
                return false;
            ++framed;
            *length = 5;
            *kind = record[1] - '0';
            return true;
        });
    }
};

std::vector<std::string> Drain(ToyParser& parser) {
    std::vector<std::string> out;
    while (auto log = parser.GetNextLog()) {
        out.push_back(std::to_string(log->GetKind()) + std::to_string(log->GetLogType()));
        while (log->Next())
            out.push_back("+");
    }
    return out;
}

TEST(LogParserFramework, SkipsFailedRecordsAndResumesInsideThem) {
    // The failed record "<19<2" hides a record that starts inside it.
    std::istringstream in("xx<111><19<212>>junk<101><132>", std::ios::binary);
    ToyParser parser(&in);
    // "<19<2" does not end in ">", so framing goes back and finds "<212>". "<101>" is framed but
    // has type 0, so it leaves no entry.
    EXPECT_EQ(Drain(parser), (std::vector<std::string>{"11", "+", "21", "+", "+", "13", "+", "+"}));
}

TEST(LogParserFramework, MasksFilterByTypeAndKind) {
    const std::string data = "<110><220><120><210><130>";
    std::istringstream in(data, std::ios::binary);
    ToyParser parser(&in);
    parser.AddMask({2, 1});
    parser.AddMask({2, 1});
    EXPECT_EQ(parser.GetMasks().size(), 1u);
    parser.AddMask({1, 2});
    // A mask names the type first, while Drain prints the kind first: {2, 1} lets "12" through.
    // Logs come in stream order, not mask order.
    EXPECT_EQ(Drain(parser), (std::vector<std::string>{"12", "21"}));

    std::istringstream again(data, std::ios::binary);
    parser.SetStream(&again, 0);
    parser.RemoveMask({1, 2});
    // The masks outlive the change of stream, so {2, 1} still filters here.
    EXPECT_EQ(Drain(parser), (std::vector<std::string>{"12"}));
    std::istringstream third(data, std::ios::binary);
    parser.SetStream(&third, 0);
    parser.ClearMasks();
    EXPECT_EQ(Drain(parser).size(), 5u);
}

// The scan looks at the bytes a byte-by-byte loop looks at, up to the limit,
// across buffer refills.
TEST(LogParserFramework, ScanFramesWhatAByteLoopFrames) {
    // The starts here lie at offsets 4093, 4098 and, after the dashes, 74100. Limit 4099 stops at
    // the second, while 74104 still frames the third although its ">" is at offset 74104.
    std::string large = std::string(4093, 'x') + "<111><2";
    large += std::string(70000, '-') + "<122><19<212>>";
    const std::string inputs[] = {"xx<111><19<212>>junk<101><132>", "<<<111>>", "<11", "", large};
    for (const std::string& data : inputs) {
        for (const int64_t limit : {int64_t{0}, int64_t{1}, int64_t{3}, int64_t{8}, int64_t{12}, int64_t{4097},
                                    int64_t{4099}, int64_t{74100}, int64_t{74104}, ToyParser::kNoPosition}) {
            SCOPED_TRACE(testing::Message() << data.size() << " bytes, limit " << limit);
            std::istringstream a(data, std::ios::binary), b(data, std::ios::binary);
            ToyParser bytes(&a, limit);
            ScanningToyParser scan(&b, limit);
            EXPECT_EQ(Drain(scan), Drain(bytes));
            EXPECT_EQ(scan.framed, bytes.framed);
            EXPECT_EQ(scan.Tell(), bytes.Tell());
            EXPECT_EQ(scan.GetDamagedPositions(), bytes.GetDamagedPositions());
        }
    }
}

TEST(LogParserFramework, NullStreamIsRefused) {
    EXPECT_ANY_THROW(ToyParser parser(nullptr));
}

TEST(TextScanner, ReadsNumbersWithoutTheLocaleAndConsumesOnlyOnSuccess) {
    VTextScanner s(" -0.7783181344E-008,+42, 7x,1a");
    double d = 0;
    long l = 0;
    unsigned long u = 0;
    ASSERT_TRUE(s.Double(d));
    EXPECT_DOUBLE_EQ(d, -0.7783181344E-008);
    EXPECT_TRUE(s.Literal(","));
    ASSERT_TRUE(s.Long(l));
    EXPECT_EQ(l, 42);
    EXPECT_TRUE(s.Literal(","));
    EXPECT_TRUE(s.Unsigned(u));
    EXPECT_EQ(u, 7u);
    EXPECT_FALSE(s.Literal(","));
    EXPECT_FALSE(s.Long(l));
    // Neither failed call above may consume anything, so the x is still there.
    EXPECT_EQ(s.Rest(), "x,1a");
    std::string_view chars;
    EXPECT_TRUE(s.Chars(chars, 2));
    EXPECT_FALSE(s.Chars(chars, 3));
    VTextScanner negative("-5");
    EXPECT_FALSE(negative.Unsigned(u));
}

}  // namespace
