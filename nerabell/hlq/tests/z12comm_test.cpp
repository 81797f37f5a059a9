// The host-mode protocol object against the simulated receiver: the rate
// search, identification, listing, download into the .hlq layout, delete,
// clear, cancel and a damaged line.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "nerabell/hlq/tests/hlqsim.h"
#include "nerabell/hlq/z12comm.h"
#include "platform/serial/testing/linespeed.h"

namespace nerabell::hlq::testing {
namespace {

using Kind = SimHlq::Kind;

// Keeps the protocol object under test beside the simulator of the base fixture. Tests call
// StartSim first, then UseManualClock if they want it, then Comm(), which opens the port at once.
class Z12CommTest : public HlqSimTest {
protected:
    // List, Names and Download use this directly, so Comm() or an assignment must have filled it
    // before.
    std::unique_ptr<Z12Comm> comm_;
    // Each call replaces the object, so a reference from an earlier call is no longer valid. The
    // 500 is a reply time-out in place of the default that CopyAtLineSpeed takes.
    Z12Comm& Comm() {
        comm_ = std::make_unique<Z12Comm>(&settings_, 500);
        EXPECT_TRUE(comm_->OpenPort()) << comm_->ErrorText();
        return *comm_;
    }
    // The caller owns the returned list and releases it with FreeDeviceFileList.
    DeviceFileEntry* List() {
        DeviceFileEntry* list = nullptr;
        EXPECT_TRUE(comm_->GetDirectory(&list)) << comm_->ErrorText();
        return list;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        DeviceFileEntry* list = List();
        for (const DeviceFileEntry* e = list; e; e = e->next)
            names.emplace_back(e->name);
        // The names were copied into strings above, so the list can go before they are returned.
        FreeDeviceFileList(list);
        return names;
    }
    // Downloads listed file `index` to `path`.
    int32_t Download(int index, const std::string& path) {
        // Index counts from 0 in listing order. Every download makes a fresh listing first, so its
        // traffic is part of what the simulator hears.
        DeviceFileEntry* list = List();
        DeviceFileEntry* e = list;
        for (int i = 0; e && i < index; ++i)
            e = e->next;
        // ASSERT_TRUE works only in functions returning void, so the check is an EXPECT followed
        // by a return of 0, which callers read as failure.
        EXPECT_TRUE(e);
        if (!e)
            return 0;
        // The entry is copied because e points into the list freed on the next line. The copy's
        // next pointer is stale after that and must not be followed.
        DeviceFileEntry entry = *e;
        FreeDeviceFileList(list);
        SetEntryText(entry.localPath, path.c_str());
        return comm_->ReceiveFile(&entry);
    }
    // A copy of `epochs` epochs through a line that keeps to `baud`, on
    // the real clock: whole, and its row of the table.
    void CopyAtLineSpeed(uint32_t baud, int epochs) {
        SCOPED_TRACE(baud);
        SimHlq& sim = StartSim(Kind::Host, baud, baud, 0, true);
        const HostSession session = MakeHostSession(epochs);
        sim.SetIonosphere(session.iono);
        sim.SetMemory(session.memory);
        sim.AddHostFile(session.header, session.words);
        // The receiver's own reply time-out: a busy machine may pause the line.
        comm_ = std::make_unique<Z12Comm>(&settings_);
        ASSERT_TRUE(comm_->OpenPort()) << comm_->ErrorText();
        const serial::testing::LineSpeedRow row;
        // The file is read only after a download that reported success; whole means equal to the
        // session byte for byte.
        const bool whole = Download(0, Path("line.hlq")) && Read(Path("line.hlq")) == session.file;
        // An EXPECT, so that the row is still printed when the copy failed.
        EXPECT_TRUE(whole) << comm_->ErrorText();
        row.Print("HLQ host mode", baud, session.file.size(), whole);
        // Closes the port before the caller's next rate starts another simulator.
        comm_.reset();
    }
};

TEST_F(Z12CommTest, RateSearchFindsTheReceiverAndMovesItToTheConfiguredRate) {
    struct Case {
        uint32_t receiver, configured;
        const char* speedLine;  // nullptr: none sent
    };
    // The last digit of the speed line is the BaudCode of the configured rate: 5 for 9600, 9 for
    // 115200, 7 for 38400. With both rates equal no speed line is sent.
    const Case cases[] = {{9600, 9600, nullptr},
                          {19200, 9600, "$PASHS,SPD,A,5"},
                          {300, 115200, "$PASHS,SPD,A,9"},
                          {115200, 38400, "$PASHS,SPD,A,7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiver);
        SimHlq& sim = StartSim(Kind::Host, c.receiver, c.configured);
        os::ManualClock& clock = UseManualClock();
        Z12Comm& comm = Comm();
        ASSERT_TRUE(comm.PrepareLink()) << comm.ErrorText();
        EXPECT_TRUE(comm.IonosphereMark());
        EXPECT_EQ(sim.Baud(), c.configured);
        std::vector<std::string> heard = sim.Commands();
        std::vector<std::string> expected;
        if (c.speedLine)
            expected.push_back(c.speedLine);
        for (const char* line : {"$PASHS,NME,ALL,A,OFF", "$PASHS,NME,ALL,B,OFF", "$PASHS,NME,ALL,C,OFF",
                                 "$PASHS,NME,ALL,D,OFF", "$PASHQ,PRT", "$PASHQ,RID", "$PASHS,REC,N"})
            expected.push_back(line);
        // The comparison below steps back expected.size() entries from the end, which would run
        // before the beginning if fewer commands had been heard.
        ASSERT_GE(heard.size(), expected.size());
        // The probes that found it, then the set-up.
        EXPECT_EQ(heard.front(), "$PASHQ,PRT");
        // Only the tail is compared, because the number of probes before it is left open.
        EXPECT_EQ(std::vector<std::string>(heard.end() - static_cast<long>(expected.size()), heard.end()), expected);
        // Once up, the link is kept: nothing more is sent.
        EXPECT_TRUE(comm.PrepareLink());
        EXPECT_EQ(sim.Commands().size(), heard.size());
        // Time on the manual clock; a search that finds its receiver must stay below the span
        // after which a silent one is given up.
        EXPECT_LT(clock.Monotonic().time_since_epoch(), std::chrono::seconds(13));
        // SetUp and TearDown are called by hand to give each case a fresh fixture. The object goes
        // first, since it holds a pointer to the settings and has the port open.
        comm_.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(Z12CommTest, SilentReceiverEndsTheSearchAfterThirteenSeconds) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    // Silent from the start, so each probe at each rate has to time out.
    sim.FallSilentAfter(0);
    os::ManualClock& clock = UseManualClock();
    Z12Comm& comm = Comm();
    EXPECT_FALSE(comm.PrepareLink());
    EXPECT_EQ(comm.ErrorText(), "Communications error");
    EXPECT_GT(clock.Monotonic().time_since_epoch(), std::chrono::seconds(13));
    EXPECT_FALSE(comm.LinkReady());
}

TEST_F(Z12CommTest, FileSystemReceiverIsNotTakenForHostMode) {
    // This receiver does answer, so the refusal has to come from what it says and not from a
    // time-out.
    StartSim(Kind::Series, 9600, 9600);
    UseManualClock();
    Z12Comm& comm = Comm();
    EXPECT_FALSE(comm.PrepareLink());
    EXPECT_FALSE(comm.LinkReady());
    EXPECT_NE(comm.ErrorText().find("host mode"), std::string::npos);
}

TEST_F(Z12CommTest, ListingNamesFilesBySiteDayAndLetter) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    sim.AddHostFile("SITE", 2417, 3600, std::string(2000, 'a'));
    sim.AddHostFile("SITE", 2417, 7200, std::string(20, 'b'));
    sim.AddHostFile("AB??", 2417, 90000, std::string(2, 'c'));
    sim.AddHostFile("AB  ", 2417, 90000, std::string(2, 'c'));
    Comm();
    DeviceFileEntry* list = List();
    struct Row {
        const char* name;
        uint32_t size;
    };
    // Every size is the data plus 2398 bytes that come before it: 80 header, 76 ionosphere and
    // 2242 memory. So 2000 bytes of data list as 4398 and 2 bytes as 2400. The last two files are
    // from different sites on the same day, and the second still gets B: letters count per day,
    // not per site.
    const Row rows[] = {{"SITE123A.HLQ", 4398}, {"SITE123B.HLQ", 2418}, {"AB$$124A.HLQ", 2400}, {"AB124B.HLQ", 2400}};
    const DeviceFileEntry* e = list;
    for (int i = 0; i < 4; ++i, e = e->next) {
        // Stops the test before a short list is read through a null pointer.
        ASSERT_TRUE(e);
        EXPECT_STREQ(e->name, rows[i].name);
        EXPECT_EQ(e->size, rows[i].size);
        // The tag counts from 0 in listing order.
        EXPECT_EQ(e->tag, i);
    }
    // The list must end here, so a fifth entry fails the test.
    EXPECT_FALSE(e);
    FreeDeviceFileList(list);
}

TEST_F(Z12CommTest, ListingStopsAfterFileNumber99) {
    SimHlq& sim = StartSim(Kind::Host, 115200, 115200);
    UseManualClock();
    // Spreads 101 files evenly over the week, one about every 5988 seconds. That is at most 15 a
    // day, well under the 36 names a day has, so the limit met is the file number and not the
    // letters.
    for (int i = 0; i < 101; ++i)
        sim.AddHostFile("S", 2417, static_cast<uint32_t>(i) * 86400u * 7u / 101u, "xy");
    Comm();
    // Numbers 0 to 99 make 100 files; the 101st is not listed.
    EXPECT_EQ(Names().size(), 100u);
}

TEST_F(Z12CommTest, DownloadWritesTheHostLayoutThatTheReaderTakes) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    const HostSession session = MakeHostSession(30);
    sim.SetIonosphere(session.iono);
    sim.SetMemory(session.memory);
    sim.AddHostFile(session.header, session.words);
    Comm();
    const std::string path = Path("SESSION.hlq");
    ASSERT_TRUE(Download(0, path)) << comm_->ErrorText();
    // The comparison by epochs below means little unless the bytes match, so the test stops here
    // if they differ.
    ASSERT_EQ(Read(path), session.file);

    // The conversion library reads the same epochs from the copy as from the source.
    const std::string source = Path("source.hlq");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before EpochTimes opens it.
    std::ofstream(source, std::ios::binary) << session.file;
    const auto copied = EpochTimes(path);
    // Without the count, two empty results would pass as equal.
    EXPECT_EQ(copied.size(), 30u);
    EXPECT_EQ(copied, EpochTimes(source));
}

TEST_F(Z12CommTest, MemoryIsReadInChunksOf141Words) {
    SimHlq& sim = StartSim(Kind::Host, 115200, 115200);
    UseManualClock();
    sim.AddHostFile("SITE", 2417, 0, std::string(2000, 'w'));
    Comm();
    ASSERT_TRUE(Download(0, Path("a.hlq"))) << comm_->ErrorText();
    std::vector<uint32_t> memory, data;
    const auto reads = sim.HostReads();
    // Reads are pairs of address and word count. Steps of two take each chunk with its repeat, and
    // the address sorts it: below 0x10000 is receiver memory, the rest is file data.
    for (size_t i = 0; i < reads.size(); i += 2) {
        // Every chunk is read twice and taken when both agree.
        ASSERT_EQ(reads[i], reads[i + 1]);
        (reads[i].first < 0x10000 ? memory : data).push_back(reads[i].second);
    }
    // The 2242 memory bytes are 1121 words, which is 7 times 141 plus 134.
    EXPECT_EQ(memory, (std::vector<uint32_t>{141, 141, 141, 141, 141, 141, 141, 134}));
    // The 2000 data bytes are 1000 words, which is 7 times 141 plus 13.
    EXPECT_EQ(data, (std::vector<uint32_t>{141, 141, 141, 141, 141, 141, 141, 13}));
    // The first address lies below 0x10000, so memory is read before the file's own data.
    EXPECT_EQ(reads.front().first, 4010u);
    const std::string file = Read(Path("a.hlq"));
    EXPECT_EQ(file.size(), 4398u);
    // The ionosphere block holds an ACK byte, which a binary reply keeps.
    EXPECT_EQ(file.substr(80, 76), sim.Ionosphere());
    // The memory block follows the 80 header bytes and 76 ionosphere bytes, hence offset 156; the
    // data starts at 2398.
    EXPECT_EQ(file.substr(156, 2242), sim.Memory());
}

TEST_F(Z12CommTest, AckAndNakBytesInReplyLinesAreDropped) {
    // The rates differ so that the rate search and the speed change also have to read through the
    // control bytes.
    SimHlq& sim = StartSim(Kind::Host, 19200, 9600);
    UseManualClock();
    sim.SetControlBytesInReplies(true);
    sim.AddHostFile("SITE", 2417, 0, "aa");
    Z12Comm& comm = Comm();
    ASSERT_TRUE(comm.PrepareLink()) << comm.ErrorText();
    EXPECT_EQ(sim.Commands().front(), "$PASHQ,PRT");
    EXPECT_EQ(Names(), std::vector<std::string>{"SITE123A.HLQ"});
    int32_t crs = 0;
    EXPECT_TRUE(comm.QueryCrs(&crs));
    EXPECT_EQ(crs, 42);
}

TEST_F(Z12CommTest, AFileChangedSinceTheListingIsRefused) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    sim.AddHostFile("SITE", 2417, 0, std::string(200, 'w'));
    Comm();
    DeviceFileEntry* list = List();
    DeviceFileEntry entry = *list;
    FreeDeviceFileList(list);
    // One word more than the receiver holds makes the entry look like one from an outdated
    // listing. ReceiveFile must notice the mismatch and ask for a refresh.
    entry.size += 2;
    SetEntryText(entry.localPath, Path("x.hlq").c_str());
    EXPECT_FALSE(comm_->ReceiveFile(&entry));
    EXPECT_NE(comm_->ErrorText().find("refresh"), std::string::npos);
}

TEST_F(Z12CommTest, DeleteAndClearReportWhatTheReceiverDid) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    os::ManualClock& clock = UseManualClock();
    sim.AddHostFile("SITE", 2417, 0, "aa");
    sim.AddHostFile("SITE", 2417, 60, "bb");
    sim.AddHostFile("SITE", 2417, 120, "cc");
    Z12Comm& comm = Comm();
    // Names match without regard to case. The second file goes out as number 1, because the
    // receiver's numbers start at 0.
    EXPECT_TRUE(comm.DeleteFile("site123b.hlq")) << comm.ErrorText();
    EXPECT_EQ(sim.Commands().back(), "$PASHS,FIL,D,1");
    // The former C file is now listed as B. Names and numbers shift after a delete, so results of
    // an earlier listing no longer fit.
    EXPECT_EQ(Names(), (std::vector<std::string>{"SITE123A.HLQ", "SITE123B.HLQ"}));
    // A name that is not listed fails, and the error text repeats it.
    EXPECT_FALSE(comm.DeleteFile("SITE999A.HLQ"));
    EXPECT_NE(comm.ErrorText().find("SITE999A.HLQ"), std::string::npos);

    const auto before = clock.Monotonic();
    EXPECT_TRUE(comm.ClearMemory()) << comm.ErrorText();
    // The receiver gets at least 15 seconds for clearing, which pass on the manual clock only.
    EXPECT_GE(clock.Monotonic() - before, std::chrono::seconds(15));
    const auto heard = sim.Commands();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "$PASHS,FIL,D,999"), heard.end());
    // The clear command is the last one sent, after the delete with 999.
    EXPECT_EQ(heard.back(), "$PASHS,CLM");
    EXPECT_TRUE(Names().empty());

    // A receiver that stops answering has not cleared anything.
    sim.FallSilentAfter(0);
    EXPECT_FALSE(comm.ClearMemory());
}

TEST_F(Z12CommTest, QueriesReadTheirFields) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    sim.AddHostFile("SITE", 2417, 0, "aa");
    Z12Comm& comm = Comm();
    // Both start at -1, so the values checked must come from the replies.
    int32_t fls = -1, crs = -1;
    EXPECT_TRUE(comm.QueryFls(&fls));
    EXPECT_EQ(fls, 1);
    EXPECT_TRUE(comm.QueryCrs(&crs));
    EXPECT_EQ(crs, 42);
}

TEST_F(Z12CommTest, CancelEndsADownloadWithinAChunk) {
    SimHlq& sim = StartSim(Kind::Host, 115200, 115200);
    UseManualClock();
    // 20000 bytes are 10000 words or 71 chunks, so the download is far from its end when the
    // cancel comes.
    sim.AddHostFile("SITE", 2417, 0, std::string(20000, 'w'));
    Z12Comm& comm = Comm();
    std::atomic<int> reports{0};
    comm.SetProgressCallback([&](int32_t) {
        // True for the fourth report only, so the cancel is set once.
        if (++reports == 4)
            SetCancel();
    });
    EXPECT_FALSE(Download(0, Path("c.hlq")));
    EXPECT_EQ(comm.ErrorText(), "Transfer aborted.");
    // Cancelled after the header, ionosphere and two chunks: at most one more chunk was asked for.
    EXPECT_LE(sim.HostReads().size(), 3u * 2u);
}

// The receiver's time after each command is cut short by a Cancel pressed
// as soon as the receiver has heard the command, and nothing more is sent.
TEST_F(Z12CommTest, CancelEndsTheWaitAfterACommandAtOnce) {
    // The first command belongs to the rate search, the second is the query itself, so both kinds
    // of wait are covered. QueryFls brings up the link on its own.
    const char* const heardLasts[] = {"$PASHQ,PRT", "$PASHQ,FLS,0"};
    for (const char* heardLast : heardLasts) {
        SCOPED_TRACE(heardLast);
        SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
        os::ManualClock& clock = UseManualClock();
        Z12Comm& comm = Comm();
        std::optional<std::chrono::steady_clock::time_point> cancelAt;
        size_t heardAtCancel = 0;
        // Pressed while the clock's waits let the receiver catch up, so
        // that it falls in whatever wait follows the command.
        clock.SetSettle([&] {
            // The simulator must have taken in what was sent before its command list is looked at.
            sim.WaitQuiet();
            const auto heard = sim.Commands();
            // The cancelAt check keeps the moment of the first match, as the hook runs again on
            // later waits.
            if (!cancelAt && !heard.empty() && heard.back() == heardLast) {
                SetCancel();
                cancelAt = clock.Monotonic();
                heardAtCancel = heard.size();
            }
        });
        int32_t fls = -1;
        EXPECT_FALSE(comm.QueryFls(&fls));
        // Must stop the test here, since cancelAt is dereferenced next.
        ASSERT_TRUE(cancelAt) << "the command was never sent";
        EXPECT_LT(clock.Monotonic() - *cancelAt, std::chrono::milliseconds(200));
        // No command may follow the cancel, not even a retry.
        EXPECT_EQ(sim.Commands().size(), heardAtCancel);
        // The protocol object goes first, while its clock is still there. The cancel flag is
        // cleared so that the next round does not start cancelled.
        comm_.reset();
        ClearCancel();
        // The global clock is detached before the manual one is destroyed. The clock must also go
        // before the round ends, because its hook refers to local variables.
        os::SetClock(nullptr);
        manual_.reset();
    }
}

// Leaving host mode gives the receiver its time after the zero byte: a
// Cancel pressed during that time ends it at once, while one set before (a
// cancelled listing or download leaving) lets the receiver have it. Either
// way the receiver is back in command mode.
TEST_F(Z12CommTest, ACancelPressedWhileLeavingHostModeEndsTheReceiversTime) {
    const struct {
        const char* what;
        bool setBefore;
    } cases[] = {{"pressed during the receiver's time", false}, {"set before the leave", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
        os::ManualClock& clock = UseManualClock();
        Z12Comm& comm = Comm();
        // Link and host mode are brought up before any cancel is set, so that only the leave is
        // under test.
        ASSERT_TRUE(comm.PrepareLink()) << comm.ErrorText();
        ASSERT_TRUE(comm.EnterHostMode()) << comm.ErrorText();
        if (c.setBefore)
            SetCancel();
        // The first time the clock would move on is in the receiver's time.
        std::optional<std::chrono::steady_clock::time_point> cancelAt;
        // With the cancel set before, SetCancel changes nothing here and cancelAt just marks where
        // the receiver's time begins. In the other case it is the press itself.
        clock.SetSettle([&] {
            sim.WaitQuiet();
            if (!cancelAt) {
                SetCancel();
                cancelAt = clock.Monotonic();
            }
        });
        comm.LeaveHostMode();
        ASSERT_TRUE(cancelAt);
        const auto passed = clock.Monotonic() - *cancelAt;
        // The full 200 ms must pass for a cancel that was already set; one pressed during them has
        // to cut them short.
        if (c.setBefore)
            EXPECT_GE(passed, std::chrono::milliseconds(200));
        else
            EXPECT_LT(passed, std::chrono::milliseconds(200));
        // A cancel still set would stop the query below, which is there to show that the receiver
        // takes commands again.
        ClearCancel();
        int32_t fls = -1;
        EXPECT_TRUE(comm.QueryFls(&fls)) << comm.ErrorText();
        comm_.reset();
        os::SetClock(nullptr);
        manual_.reset();
    }
}

TEST_F(Z12CommTest, ReceiverFallingSilentMidwayFailsTheDownload) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    sim.AddHostFile("SITE", 2417, 0, std::string(2000, 'w'));
    Comm();
    DeviceFileEntry* list = List();
    DeviceFileEntry entry = *list;
    FreeDeviceFileList(list);
    SetEntryText(entry.localPath, Path("s.hlq").c_str());
    // Set after the listing, so the listing succeeds and the silence falls into the download.
    sim.FallSilentAfter(12);
    EXPECT_FALSE(comm_->ReceiveFile(&entry));
    EXPECT_FALSE(comm_->ErrorText().empty());
}

// Runs in real time, so three epochs keep it short.
TEST_F(Z12CommTest, AtTheReceiversLineSpeedTheCopyIsWhole) { CopyAtLineSpeed(19200, 3); }

// bench/port/blockspeed.sh
TEST_F(Z12CommTest, DISABLED_LineSpeedTable) {
    // Test names starting with DISABLED_ are skipped by GoogleTest unless disabled tests are asked
    // for. Each rate copies 60 epochs in real time.
    for (uint32_t baud : {2400u, 9600u, 19200u})
        CopyAtLineSpeed(baud, 60);
}

TEST_F(Z12CommTest, DamagedLineGivesTheWholeFileOrAFailure) {
    // One byte in a thousand damaged, both ways; real time at line speed.
    SimHlq& sim = StartSim(Kind::Host, 115200, 115200, 0.001);
    const HostSession session = MakeHostSession(60);
    sim.SetIonosphere(session.iono);
    sim.SetMemory(session.memory);
    sim.AddHostFile(session.header, session.words);
    // Makes four runs, each with a new protocol object from the lambda, compared against the
    // session's file.
    const int whole = DamagedRuns(
        4, [&] { return std::make_unique<Z12Comm>(&settings_, 500); }, session.file);
    // The number of whole copies is recorded and not checked, as it depends on where the damage
    // falls.
    RecordProperty("whole", whole);
    // Shows that bytes really were damaged; otherwise the runs would have proved nothing.
    EXPECT_GT(sim.Damaged(), 0u);
}

}  // namespace
}  // namespace nerabell::hlq::testing
