// The QNT observation record parser: records cut from a byte stream,
// written batch by batch, and the dummy site record of a file without one.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "classlib/base/bytefield.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/qnt/qntrecordparser.h"
#include "nerabell/qnt/testing/qntrecords.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

using namespace nerabell;

namespace {

std::string Record(uint8_t type, uint8_t fill = 0) { return qnttest::QntRecord(type, fill); }

// The position byte lets a test mark one phase record, to see later which record a value was
// copied from.
std::string Phase(uint16_t week, uint32_t seconds, uint8_t position = 0x11) {
    return qnttest::QntPhaseRecord(week, seconds, position);
}

// Runs a parser over a stream and a real file. The prompt belongs to the fixture, so its recorded
// lines and queued answers can be examined or set around each run.
class ParserTest : public ::testing::Test {
protected:
    // Feeds `stream` in pieces of `piece` bytes; the file's bytes after Finish.
    std::string Run(const std::string& stream, size_t piece, bool ask, bool* finished, bool* fed = nullptr) {
        const std::string path = (dir_.path() / "out.qnt").string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        QNTRecordParser parser;
        bool ok = true;
        // Stops at the first piece the parser refuses. Pieces shorter than a record make the
        // parser keep partial records between calls; substr shortens the last piece to what is
        // left.
        for (size_t at = 0; at < stream.size() && ok; at += piece) {
            const std::string part = stream.substr(at, piece);
            ok = parser.Feed(reinterpret_cast<const uint8_t*>(part.data()), part.size(), file);
        }
        if (fed)
            *fed = ok;
        *finished = parser.Finish(file, ask, &prompt_);
        // Closed before reading back, because bytes may still be in the stream's buffer until
        // then.
        std::fclose(file);
        return os::ReadWholeFile(path).value_or("");
    }

    testsupport::TempDir dir_;
    simdev::FakePrompt prompt_;
};

}  // namespace

TEST_F(ParserTest, ASiteRecordFlushesEverythingAndNeedsNoQuestion) {
    // The site record stands in the middle: the records before it must be written no later than
    // those after it, and the ones after it must not be lost at the end.
    const std::string stream = Record(2) + Phase(1500, 100) + Record(4) + Record(kQntStaticList) + Phase(1500, 115) +
                               Record(3) + Phase(1500, 130);
    // One byte at a time, seven bytes, which cuts across records, and the whole stream at once
    // must give the same file.
    for (size_t piece : {size_t{1}, size_t{7}, stream.size()}) {
        SCOPED_TRACE(piece);
        bool finished = false;
        EXPECT_EQ(Run(stream, piece, true, &finished), stream);  // every record, in order, the last batch too
        EXPECT_TRUE(finished);
    }
    // The question was allowed, as `ask` is true, but a file with its own site record gives no
    // cause for it.
    EXPECT_TRUE(prompt_.Lines("Run").empty());
}

TEST_F(ParserTest, AFileWithoutASiteGainsTheDummySiteRecord) {
    struct Case {
        const char* name;
        uint16_t week;
        uint32_t first, second, last;
        uint16_t epochs;
        uint8_t interval;
        uint16_t year;
        uint8_t month, day, hour, minute;
    };
    // Epochs are the whole span divided by the interval, plus one: 3600 / 15 + 1 = 241 and 3000 /
    // 300 + 1 = 11. The second case still divides by the true 300 although the stored byte stops
    // at 255. Weeks count from 6 January 1980, so week 1024 starts on 22 August 1999. Week 2000
    // starts on 6 May 2018; 86400 s more makes it the 7th, and 3723 s is 01:02:03.
    const Case cases[] = {
        {"15 s for an hour", 1024, 0, 15, 3600, 241, 15, 1999, 8, 22, 0, 0},
        // Too long for the byte: the largest it holds, not 300 wrapped to 44.
        {"300 s", 2000, 86400 + 3723, 86400 + 3723 + 300, 86400 + 3723 + 3000, 11, 255, 2018, 5, 7, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records of other types stand among the phases, so the times must be taken from phase
        // records alone. The last phase has a position of its own, 0x40.
        const std::string stream = Record(2) + Phase(c.week, c.first) + Phase(c.week, c.second) +
                                   Record(4) + Phase(c.week, c.last, 0x40);
        bool finished = false;
        prompt_.AnswerRuns({kAnswerOk});
        const std::string out = Run(stream, 5, true, &finished);
        ASSERT_TRUE(finished);
        ASSERT_EQ(out.size(), stream.size() + kQntSiteRecordLength);
        EXPECT_EQ(out.substr(0, stream.size()), stream);  // the last batch is written, not lost
        const std::string site = out.substr(stream.size());
        EXPECT_EQ(site[0], 5);
        EXPECT_EQ(site.substr(2, 16), "Missed_Site_Info");
        EXPECT_EQ(bytefield::GetLE<uint16_t>(&site[18]), c.year);
        EXPECT_EQ(static_cast<uint8_t>(site[20]), c.minute);
        EXPECT_EQ(static_cast<uint8_t>(site[21]), c.hour);
        EXPECT_EQ(static_cast<uint8_t>(site[22]), c.day);
        EXPECT_EQ(static_cast<uint8_t>(site[23]), c.month);
        EXPECT_EQ(bytefield::GetLE<uint16_t>(&site[32]), c.epochs);
        EXPECT_EQ(static_cast<uint8_t>(site[34]), c.interval);
        for (size_t at : {35, 37, 39, 41})
            EXPECT_EQ(bytefield::GetLE<uint16_t>(&site[at]), 0x8000);
        // Twelve bytes at offset 104 of the last phase record are copied to offset 43 of the site.
        // The first two phases carry another position, so taking them from the wrong record would
        // show.
        EXPECT_EQ(site.substr(43, 12), Phase(c.week, c.last, 0x40).substr(104, 12));
        EXPECT_EQ(site[59], 3);
        EXPECT_EQ(prompt_.Lines("AddText").back(),
                  "AddText No site information for this file.\nShould I add a dummy site?");
    }
}

TEST_F(ParserTest, EqualPhaseTimesTakeTheFirstLaterOneAsTheInterval) {
    // The first two times are equal, which would give an interval of zero and a division by it.
    // The next differs by 530 - 500 = 30, and the epochs follow as (620 - 500) / 30 + 1 = 5.
    const std::string stream = Phase(1600, 500) + Phase(1600, 500) + Phase(1600, 530) + Phase(1600, 620);
    bool finished = false;
    const std::string out = Run(stream, stream.size(), false, &finished);
    ASSERT_TRUE(finished);
    const std::string site = out.substr(stream.size());
    EXPECT_EQ(static_cast<uint8_t>(site[34]), 30);
    EXPECT_EQ(bytefield::GetLE<uint16_t>(&site[32]), 5);
    EXPECT_TRUE(prompt_.Lines("Run").empty());  // not asked without the ask flag
}

TEST_F(ParserTest, WithoutEnoughPhaseRecordsOrWhenDeclinedTheFileIsNotKept) {
    // Starts as true, so the false checked below must have been set by Finish.
    bool finished = true;
    // Two phases at the same time leave no interval to derive, so there are not enough data even
    // though two records are present.
    Run(Record(2) + Phase(1500, 0) + Phase(1500, 0), 9, false, &finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(prompt_.Lines("AddText").back(), "AddText Not enough information to generate the dummy site.");

    prompt_.AnswerRuns({kAnswerCancel});
    finished = true;
    // These phases would do, with an interval of 10 s; it is the Cancel answer that keeps the file
    // from being finished.
    Run(Phase(1500, 0) + Phase(1500, 10), 9, true, &finished);
    EXPECT_FALSE(finished);
}

TEST_F(ParserTest, InvalidRecordsAreRefusedAtTheirByte) {
    struct Case {
        const char* name;
        std::string stream;
    };
    std::string secondByte = Record(3);
    secondByte[1] = 1;
    // The first two cases begin with a sound record, so the refusal must also work later in a
    // stream. Types 0 and 10 are a single byte: they must be refused at once, without waiting for
    // the rest of a record.
    const Case cases[] = {
        {"second byte 1", Record(2) + secondByte},
        {"type 8", Record(2) + std::string(1, 8) + std::string(20, '\0')},
        {"type 0", std::string(1, 0)},
        {"type 10", std::string(1, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t piece : {size_t{1}, c.stream.size()}) {
            bool fed = true, finished = false;
            // Run calls Finish with the question allowed even after a refusal, so an answer is
            // queued in case it is asked.
            prompt_.AnswerRuns({kAnswerCancel});
            Run(c.stream, piece, true, &finished, &fed);
            EXPECT_FALSE(fed);
        }
    }
}

TEST_F(ParserTest, AFailedWriteIsReported) {
    // A Linux device that can be opened for writing but fails each write as if the disk were full.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without buffering the failure appears at the write itself; otherwise the bytes could sit in
    // the buffer and fail only at a later flush.
    std::setvbuf(full, nullptr, _IONBF, 0);
    QNTRecordParser parser;
    // The site record makes the parser write during Feed, so the error is met there and not first
    // in Finish.
    const std::string stream = Phase(1500, 0) + Record(kQntStaticList);
    EXPECT_FALSE(parser.Feed(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), full));
    // Tells a failed write from a refused record, as Feed returns false for both.
    EXPECT_TRUE(parser.WriteFailed());
    EXPECT_FALSE(parser.Finish(full, false, nullptr));
    std::fclose(full);
}
