// The card commands against the simulated reader over a pseudo-terminal.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "nerabell/dwq/cardbase.h"
#include "nerabell/dwq/tests/cardlink.h"
#include "platform/serial/testing/linespeed.h"

namespace {

using dwqsim::SimReader;
using dwqtest::Records;

class CardLink : public dwqtest::CardLinkTest {
protected:
    // A card file of `bytes` read through a line that keeps to `baud`, on
    // the real clock: whole, and its row of the table.
    void ReadAtLineSpeed(uint32_t baud, size_t bytes) {
        SCOPED_TRACE(baud);
        serial::testing::SimInstrument::Options options;
        options.baud = baud;
        options.relay = true;
        options.relayOptions.throttle = true;
        SimReader::Card big;
        big.sizeK = 256;
        StartReader(big, options);
        std::string contents(bytes, '\0');
        for (size_t i = 0; i < bytes; ++i)
            contents[i] = static_cast<char>((i * 131 + baud) & 0xFF);
        sim_->AddFile("SITE***Z", contents);
        ASSERT_TRUE(OpenPort(3000, static_cast<int32_t>(baud)));
        dwq::CardBase card = Card();
        const serial::testing::LineSpeedRow row;
        std::string block, all;
        int32_t status = dwq::CardOpen(&card, 'R', "site", dwq::kKindQnt);
        while (status == 0 && (status = dwq::CardReadBlock(&card, &block)) <= 1)
            all += block;
        const bool whole = all == contents;
        EXPECT_TRUE(whole) << status;
        row.Print("DWQ card reader", baud, bytes, whole);
        nerabell::port::PortClose(port_);
        port_ = nullptr;
        sim_.reset();
    }
};

TEST_F(CardLink, AtTheReadersLineSpeedAFileIsReadWhole) { ReadAtLineSpeed(19200, 2000); }

// bench/port/blockspeed.sh
TEST_F(CardLink, DISABLED_LineSpeedTable) {
    for (auto [baud, bytes] : {std::pair{2400u, size_t{4000}}, std::pair{9600u, size_t{16000}},
                               std::pair{19200u, size_t{32000}}})
        ReadAtLineSpeed(baud, bytes);
}

TEST_F(CardLink, FileCardOperations) {
    StartReader(SimReader::Card{});
    sim_->AddFile("JOB****A", Records({"HELLO", "WORLD"}));
    sim_->AddFile("SITE***Z", std::string(600, 'q'));
    ASSERT_TRUE(OpenPort());
    dwq::CardBase card = Card();

    int16_t format = -1;
    EXPECT_EQ(dwq::CardGetFormat(&card, &format), 0);
    EXPECT_EQ(format, dwq::kFormatFile);

    dwq::CardInfo info;
    ASSERT_EQ(dwq::CardGetInfo(&card, &info), 0);
    EXPECT_EQ(info.reader, "DWQ2 SIM 1.0");
    EXPECT_EQ(info.sizeK, 64);
    EXPECT_EQ(info.freeBytes, 64 * 1024 - 18 - 600);
    EXPECT_FALSE(info.writeProtected);

    std::vector<dwq::CardDirEntry> dir;
    ASSERT_EQ(dwq::CardListDirectory(&card, &dir), 0);
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[0].name, "JOB");
    EXPECT_EQ(dir[0].kind, 'A');
    EXPECT_EQ(dir[1].name, "SITE");
    EXPECT_EQ(dir[1].size, 600u);

    bool exists = false;
    EXPECT_EQ(dwq::CardFileExists(&card, &exists, "job", dwq::kKindDwq), 0);
    EXPECT_TRUE(exists);
    // "Not found" is retried three times, then answered as "does not exist".
    sim_->ResetCounts();
    EXPECT_EQ(dwq::CardFileExists(&card, &exists, "none", dwq::kKindDwq), 0);
    EXPECT_FALSE(exists);
    EXPECT_EQ(sim_->Count("FLA"), 3);

    // Records read back as written.
    ASSERT_EQ(dwq::CardOpen(&card, 'R', "job", dwq::kKindDwq), 0);
    std::string record;
    EXPECT_EQ(dwq::CardReadRecord(&card, &record), 0);
    EXPECT_EQ(record, "HELLO");
    EXPECT_EQ(dwq::CardReadRecord(&card, &record), 0);
    EXPECT_EQ(record, "WORLD");
    EXPECT_EQ(dwq::CardReadRecord(&card, &record), dwq::kCardEnd);
    EXPECT_EQ(dwq::CardClose(&card), 0);

    // Writing a new file, then its records and binary blocks, close.
    ASSERT_EQ(dwq::CardOpen(&card, 'W', "new", dwq::kKindPlk), 0);
    const int32_t freeBefore = card.freeBytes;
    EXPECT_EQ(dwq::CardWriteRecord(&card, "ABC"), 0);
    EXPECT_EQ(card.freeBytes, freeBefore - 7);  // text, comma, checksum and separator
    const std::string binary("\x02\x03\x0F\x00\xFF", 5);
    EXPECT_EQ(dwq::CardWriteBlock(&card, reinterpret_cast<const uint8_t*>(binary.data()), binary.size()), 0);
    EXPECT_EQ(dwq::CardClose(&card), 0);
    EXPECT_EQ(sim_->FindFile("NEW****P")->bytes, Records({"ABC"}) + binary);
    EXPECT_FALSE(sim_->FileOpen());

    // A record longer than a record can be is refused, not cut.
    ASSERT_EQ(dwq::CardOpen(&card, 'A', "new", dwq::kKindPlk), 0);
    EXPECT_EQ(dwq::CardWriteRecord(&card, std::string(236, 'x')), dwq::kCardBadRecord);
    EXPECT_EQ(dwq::CardClose(&card), 0);

    // Binary reads: full blocks, then the last shorter one.
    ASSERT_EQ(dwq::CardOpen(&card, 'R', "site", dwq::kKindQnt), 0);
    std::string block, all;
    int32_t status = 0;
    while ((status = dwq::CardReadBlock(&card, &block)) == 0)
        all += block;
    EXPECT_EQ(status, 1);
    all += block;
    EXPECT_EQ(all, std::string(600, 'q'));
    EXPECT_EQ(dwq::CardClose(&card), 0);

    // Rename, delete, protection.
    EXPECT_EQ(dwq::CardRenameFile(&card, "SITE.QNT", "BASE.QNT"), 0);
    EXPECT_TRUE(sim_->FindFile("BASE***Z"));
    EXPECT_EQ(dwq::CardDeleteFile(&card, "BASE.QNT"), 0);
    EXPECT_FALSE(sim_->FindFile("BASE***Z"));
    EXPECT_EQ(dwq::CardDeleteFile(&card, "BASE.QNT"), 2009);
    EXPECT_EQ(dwq::CardSetWriteProtect(&card, true), 0);
    EXPECT_TRUE(sim_->WriteProtected());
    EXPECT_EQ(dwq::CardDeleteFile(&card, "JOB.DWQ"), 2004);
    EXPECT_EQ(dwq::CardClear(&card), 2004);
    EXPECT_EQ(dwq::CardSetWriteProtect(&card, false), 0);
    EXPECT_EQ(dwq::CardClear(&card), 0);
    EXPECT_TRUE(sim_->Files().empty());
    EXPECT_EQ(dwq::CardListDirectory(&card, &dir), 0);
    EXPECT_TRUE(dir.empty());
}

TEST_F(CardLink, DirectoryOfManyPages) {
    StartReader(SimReader::Card{});
    for (int i = 0; i < 40; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "F%02d****A", i);
        sim_->AddFile(name, std::string(static_cast<size_t>(i), 'x'));
    }
    ASSERT_TRUE(OpenPort());
    dwq::CardBase card = Card();
    std::vector<dwq::CardDirEntry> dir;
    ASSERT_EQ(dwq::CardListDirectory(&card, &dir), 0);
    ASSERT_EQ(dir.size(), 40u);
    EXPECT_EQ(dir[39].name, "F39");
    EXPECT_EQ(dir[39].size, 39u);
    EXPECT_EQ(sim_->Count("DIR"), 3);
}

TEST_F(CardLink, SequentialCardRecords) {
    SimReader::Card seq;
    seq.format = 'F';
    StartReader(seq);
    ASSERT_TRUE(OpenPort());
    dwq::CardBase card = Card();
    bool hasData = true;
    EXPECT_EQ(dwq::CardFileExists(&card, &hasData, nullptr, 0), 0);
    EXPECT_FALSE(hasData);  // 00B00: nothing written yet

    // Records across block boundaries, a header record and an append.
    std::vector<std::string> texts = {"0ABCDEFHEADER"};
    for (int i = 0; i < 60; ++i)
        texts.push_back("REC" + std::to_string(i) + "-" + std::string(static_cast<size_t>(i % 9), 'z'));
    ASSERT_EQ(dwq::CardOpen(&card, 'W', nullptr, dwq::kKindDwq), 0);
    for (const auto& t : texts)
        ASSERT_EQ(dwq::CardWriteRecord(&card, t), 0) << t;
    EXPECT_EQ(dwq::CardClose(&card), 0);
    // The header record goes with SRC and no separator; the rest with SEQ.
    EXPECT_EQ(sim_->Count("SRC"), 2);  // the clear and the header
    EXPECT_EQ(dwq::CardFileExists(&card, &hasData, nullptr, 0), 0);
    EXPECT_TRUE(hasData);

    // Read back: the header ran into the next record without a separator,
    // as the reader stores it, so it comes back with the first record's text.
    ASSERT_EQ(dwq::CardOpen(&card, 'R', nullptr, dwq::kKindDwq), 0);
    std::vector<std::string> back;
    std::string record;
    int32_t result = 0;
    while ((result = dwq::CardReadRecord(&card, &record)) == 0 || result == dwq::kCardBadChecksum)
        back.push_back(result == 0 ? record : "?");
    EXPECT_EQ(result, dwq::kCardEnd);
    ASSERT_EQ(back.size(), texts.size() - 1);
    EXPECT_EQ(back.front(), "?");
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_EQ(back[i], texts[i + 1]);
}

TEST_F(CardLink, DamagedRecordsAreReportedNotVerified) {
    SimReader::Card seq;
    seq.format = 'F';
    StartReader(seq);
    // A good record, one with a wrong checksum, one with digits that are not
    // hex (they would read as 0), one too short, a good one.
    const std::string zeroCheck = "A,ZZ ";
    std::string last = Records({"LAST"});
    last.back() = '\x03';  // the end of the data
    sim_->SetSequential(Records({"GOOD"}) + "BAD,00 " + zeroCheck + "X " + last);
    ASSERT_TRUE(OpenPort());
    dwq::CardBase card = Card();
    ASSERT_EQ(dwq::CardOpen(&card, 'R', nullptr, dwq::kKindDwq), 0);
    std::string record;
    const int32_t expected[] = {0, dwq::kCardBadChecksum, dwq::kCardBadChecksum, dwq::kCardBadRecord, 0};
    for (int32_t want : expected)
        EXPECT_EQ(dwq::CardReadRecord(&card, &record), want);
    EXPECT_EQ(record, "LAST");
    EXPECT_EQ(dwq::CardReadRecord(&card, &record), dwq::kCardEnd);

    // Data without any separator are not taken for a record of 512 bytes.
    sim_->SetSequential(std::string(700, 'n'));
    ASSERT_EQ(dwq::CardOpen(&card, 'R', nullptr, dwq::kKindDwq), 0);
    EXPECT_EQ(dwq::CardReadRecord(&card, &record), dwq::kCardBadRecord);
}

TEST_F(CardLink, CancelStopsTheNextExchange) {
    StartReader(SimReader::Card{});
    ASSERT_TRUE(OpenPort());
    dwq::CardBase card = Card();
    std::thread canceller([] { nerabell::SetCancel(); });
    canceller.join();
    int16_t format = 0;
    EXPECT_EQ(dwq::CardGetFormat(&card, &format), 2005);
    EXPECT_EQ(sim_->Count("SME"), 0);
}

TEST_F(CardLink, NoCardAndSilence) {
    SimReader::Card none;
    none.present = false;
    StartReader(none);
    ASSERT_TRUE(OpenPort(200));
    dwq::CardBase card = Card();
    int16_t format = 0;
    EXPECT_EQ(dwq::CardGetFormat(&card, &format), 2001);
    sim_->FallSilentAfter(0);
    EXPECT_EQ(dwq::CardGetFormat(&card, &format), 2005);
}

// With one byte in a thousand damaged either way, every file written and
// read back is intact or its failure is reported.
TEST_F(CardLink, DamagedLineNeverGivesWrongData) {
    serial::testing::SimInstrument::Options options;
    options.relay = true;
    options.relayOptions.errorRate = 0.001;
    options.relayOptions.seed = 7;
    StartReader(SimReader::Card{}, options);
    ASSERT_TRUE(OpenPort(300));
    dwq::CardBase card = Card();
    int intact = 0, failed = 0;
    for (int round = 0; round < 10; ++round) {
        std::string payload;
        for (int i = 0; i < 300; ++i)
            payload += static_cast<char>((i * 7 + round) & 0xFF);
        const std::string name = "R" + std::to_string(round);
        bool ok = dwq::CardOpen(&card, 'W', name.c_str(), dwq::kKindPlk) == 0;
        for (size_t at = 0; ok && at < payload.size(); at += 256) {
            const std::string part = payload.substr(at, 256);
            ok = dwq::CardWriteBlock(&card, reinterpret_cast<const uint8_t*>(part.data()), part.size()) == 0;
        }
        ok = dwq::CardClose(&card) == 0 && ok;
        std::string back;
        if (ok && dwq::CardOpen(&card, 'R', name.c_str(), dwq::kKindPlk) == 0) {
            std::string block;
            int32_t status = 0;
            while ((status = dwq::CardReadBlock(&card, &block)) == 0)
                back += block;
            ok = status == 1 || status == dwq::kStatusNoMoreData;
            back += block;
            dwq::CardClose(&card);
        } else {
            ok = false;
        }
        if (ok) {
            EXPECT_EQ(back, payload) << "round " << round;
            ++intact;
        } else {
            ++failed;
        }
        nerabell::ClearCancel();
    }
    EXPECT_GT(intact, 0);
    EXPECT_GT(sim_->Damaged(), 0u);
}

}  // namespace
