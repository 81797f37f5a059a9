// The file-system protocol object against the simulated receiver: the
// set-up, both listings with the DAY-directory letters, the composite .hlq
// and plain downloads by XMODEM, delete and clear of what the receiver
// really holds, a sender that stops or sends bad blocks, and lrzsz's sx.

#include <gtest/gtest.h>

#include <algorithm>

#include "nerabell/hlq/microzcomm.h"
#include "nerabell/hlq/tests/hlqsim.h"
#include "platform/os/registry.h"
#include "platform/serial/testing/pty.h"

namespace nerabell::hlq::testing {
namespace {

using Kind = SimHlq::Kind;

// The helpers share comm_, so Comm must run before List, Names or Download, and StartSim before
// Comm, because it fills the settings_ that the protocol object is given by pointer. Tests that
// loop over cases release comm_ before they cycle the fixture, so the object is gone before its
// simulator is.
class MicroZTest : public HlqSimTest {
protected:
    // Opens the port but sends no set-up itself. Tests that go straight on to a listing or a
    // delete rely on those operations to prepare the link.
    MicroZComm& Comm(int32_t replyTimeoutMs = 1000) {
        comm_ = std::make_unique<MicroZComm>(&settings_, replyTimeoutMs);
        EXPECT_TRUE(comm_->OpenPort()) << comm_->ErrorText();
        return *comm_;
    }
    // Copies the entries out and frees the list, so callers own plain values. The next pointers in
    // the copies point at freed entries and must not be followed.
    std::vector<DeviceFileEntry> List() {
        DeviceFileEntry* list = nullptr;
        std::vector<DeviceFileEntry> out;
        EXPECT_TRUE(comm_->GetDirectory(&list)) << comm_->ErrorText();
        for (const DeviceFileEntry* e = list; e; e = e->next)
            out.push_back(*e);
        FreeDeviceFileList(list);
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const DeviceFileEntry& e : List())
            names.emplace_back(e.name);
        return names;
    }
    // Takes the entry by value: the local path is set on the copy, so one listed entry can be
    // downloaded several times to different paths.
    int32_t Download(DeviceFileEntry entry, const std::string& path) {
        SetEntryText(entry.localPath, path.c_str());
        return comm_->ReceiveFile(&entry);
    }
    // Puts one series into a directory, changing only the first letter: VSITEA98.123 brings
    // YSITEA98.123 and ESITEA98.123 with it.
    void AddSeries(SimHlq& sim, const std::string& dir, const std::string& v, const SeriesSession& s) {
        sim.AddFile(dir + "/Y" + v.substr(1), s.y);
        sim.AddFile(dir + "/E" + v.substr(1), s.e);
        sim.AddFile(dir + "/" + v, s.v);
    }
    // Searching backwards from position 0 makes rfind a test for the start of the line. The lines
    // keep the order in which they were heard, which the download test depends on.
    std::vector<std::string> Heard(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : sim_->Commands())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    std::unique_ptr<MicroZComm> comm_;
};

TEST_F(MicroZTest, SetUpAndVariant) {
    struct Case {
        Kind kind;
        int32_t variant;
    };
    for (const Case c : {Case{Kind::Series, 2}, Case{Kind::PlainFiles, 1}}) {
        StartSim(c.kind, 9600, 9600);
        UseManualClock();
        MicroZComm& comm = Comm();
        ASSERT_TRUE(comm.PrepareLink()) << comm.ErrorText();
        // Compares the whole list, so an added, missing or reordered set-up command fails the
        // test.
        EXPECT_EQ(sim_->Commands(),
                  (std::vector<std::string>{"$PASHS,DSY,OFF", "$PASHS,OUT,A", "$PASHS,OUT,B", "$PASHS,OUT,C",
                                            "$PASHS,OUT,D", "$PASHS,REC,N", "$PASHQ,PRT", "$PASHQ,RID",
                                            "$PASHS,FIL,STOP"}));
        EXPECT_EQ(comm.ReceiverVariant(), c.variant);
        comm_.reset();
        TearDown();
        SetUp();
    }
    // A host-mode receiver is not one of these.
    StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    // The variant is not checked here, since only the refusal matters.
    EXPECT_FALSE(Comm().PrepareLink());
}

TEST_F(MicroZTest, DayDirectoriesAreListedWithContinuedLetters) {
    SimHlq& sim = StartSim(Kind::Series, 9600, 9600);
    UseManualClock();
    const SeriesSession s = MakeSeriesSession(3);
    AddSeries(sim, "DAY123", "VSITEA98.123", s);
    AddSeries(sim, "DAY123", "VSITEB98.123", s);
    AddSeries(sim, "DAY123_1", "VSITEA98.123", s);
    AddSeries(sim, "DAY124", "VBASEA98.124", s);
    sim.AddFile("ALM98.123", s.almanac);
    Comm();
    const std::vector<DeviceFileEntry> list = List();
    struct Row {
        const char* name;
        const char* receiverName;
        const char* directory;
    };
    // The V name gives the site at positions 1 to 4, a letter at 5 and the day after the dot.
    // DAY123 uses up A and B, so the A file of DAY123_1 becomes C, while DAY124 starts at A again.
    const Row rows[] = {{"SITE123A.HLQ", "VSITEA98.123", "DAY123"},
                        {"SITE123B.HLQ", "VSITEB98.123", "DAY123"},
                        {"SITE123C.HLQ", "VSITEA98.123", "DAY123_1"},
                        {"BASE124A.HLQ", "VBASEA98.124", "DAY124"}};
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(list[i].name, rows[i].name);
        EXPECT_EQ(EntryReceiverName(list[i]), rows[i].receiverName);
        EXPECT_EQ(EntryDirectory(list[i]), rows[i].directory);
        EXPECT_EQ(list[i].size, s.v.size() + 6560);
        EXPECT_EQ(list[i].iconNumber, 0);
    }
}

// A V name shorter than the positions the listed name is made of gives
// what its positions hold; one without a letter takes none, and files of a
// later directory still continue the letters of those that have one.
TEST_F(MicroZTest, ShortSeriesNamesAreListedWithWhatTheyHold) {
    SimHlq& sim = StartSim(Kind::Series, 9600, 9600);
    UseManualClock();
    const SeriesSession s = MakeSeriesSession(3);
    AddSeries(sim, "DAY123", "VAB", s);
    AddSeries(sim, "DAY123", "VSITEA98", s);
    AddSeries(sim, "DAY123", "VSITE", s);
    AddSeries(sim, "DAY123_1", "VSITEA98.123", s);
    AddSeries(sim, "DAY123_1", "VQ", s);
    Comm();
    std::vector<std::pair<std::string, std::string>> listed;
    for (const DeviceFileEntry& e : List())
        listed.emplace_back(e.name, EntryReceiverName(e));
    // VAB has only site characters, and VSITEA98 has a letter but no day, giving SITEA. In DAY123
    // only that file has a letter, A, so DAY123_1 goes on in name order: VQ gets B although its
    // own name holds none, and VSITEA98.123 gets C.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"AB.HLQ", "VAB"}, {"SITE.HLQ", "VSITE"},         {"SITEA.HLQ", "VSITEA98"},
        {"QB.HLQ", "VQ"},  {"SITE123C.HLQ", "VSITEA98.123"},
    };
    EXPECT_EQ(listed, expected);
}

// The download joins the parts in file order: Y at byte 8, ionosphere at 110, almanac at 186, and
// from 2430 the E data followed by V. The ionosphere is not a receiver file, so it does not appear
// among the DOWNLOAD commands.
TEST_F(MicroZTest, SeriesDownloadJoinsTheFilesThatTheReaderTakes) {
    SimHlq& sim = StartSim(Kind::Series, 9600, 9600);
    UseManualClock();
    const SeriesSession s = MakeSeriesSession(20);
    AddSeries(sim, "DAY123", "VSITEA98.123", s);
    sim.AddFile("ALM98.123", s.almanac);
    sim.SetIonosphere(s.iono);
    Comm();
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    const std::string path = Path("SITE123A.HLQ");
    ASSERT_TRUE(Download(list[0], path)) << comm_->ErrorText();
    EXPECT_EQ(sim.LastRequest(), 'C');  // blocks checked by CRC-16
    // The requests follow the order of the parts in the joined file, with the almanac between Y
    // and E. Its name takes the year and day of the series: ALM98.123 for VSITEA98.123.
    EXPECT_EQ(Heard("$PASHS,FIL,DOWNLOAD"),
              (std::vector<std::string>{"$PASHS,FIL,DOWNLOAD,YSITEA98.123,XMODEM", "$PASHS,FIL,DOWNLOAD,ALM98.123,XMODEM",
                                        "$PASHS,FIL,DOWNLOAD,ESITEA98.123,XMODEM",
                                        "$PASHS,FIL,DOWNLOAD,VSITEA98.123,XMODEM"}));
    ASSERT_EQ(Read(path), s.file);

    const std::string source = Path("source.hlq");
    std::ofstream(source, std::ios::binary) << s.file;
    // The count is checked first because two empty lists would also compare equal.
    EXPECT_EQ(EpochTimes(path).size(), 20u);
    EXPECT_EQ(EpochTimes(path), EpochTimes(source));
}

TEST_F(MicroZTest, MissingAlmanacAndEphemerisKeepTheLayout) {
    SimHlq& sim = StartSim(Kind::Series, 9600, 9600);
    UseManualClock();
    const SeriesSession s = MakeSeriesSession(2);
    sim.AddFile("DAY123/YSITEA98.123", s.y);
    sim.AddFile("DAY123/VSITEA98.123", s.v);
    sim.SetIonosphere(s.iono);
    Comm();
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(Download(list[0], Path("a.hlq"))) << comm_->ErrorText();
    // The first 186 bytes are as usual. The absent almanac is filled with 2240 zeros and the four
    // bytes before the E data are zero, so V begins at byte 2430 with no E data in front of it.
    std::string expected = s.file.substr(0, 186) + std::string(2240, '\0') + std::string(4, '\0') + s.v;
    EXPECT_EQ(Read(Path("a.hlq")), expected);
    // The download succeeded and still leaves a text, so here a non-empty ErrorText is a warning.
    // Callers must judge success by the return value.
    EXPECT_EQ(comm_->ErrorText(), "Receiver session is missing ephemeris data.");
}

TEST_F(MicroZTest, PlainFilesAreCopiedOneToOne) {
    SimHlq& sim = StartSim(Kind::PlainFiles, 9600, 9600);
    UseManualClock();
    std::string bytes(1000, '\0');
    // Since 13 is odd, the pattern runs through all 256 byte values, including those XMODEM uses
    // as control bytes. The 1000 bytes fill seven blocks and 104 bytes of an eighth, so 24 bytes
    // of padding must be cut off.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    sim.AddFile("RSITEA98.123", bytes);
    sim.AddFile("ONE.BIN", "x");
    sim.AddFile("DAY123/HIDDEN.BIN", "y");  // a directory of the root is no file
    Comm();
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].name, "ONE.BIN");
    EXPECT_STREQ(list[1].name, "RSITEA98.123");
    EXPECT_EQ(list[1].size, 1000u);
    ASSERT_TRUE(Download(list[1], Path("r"))) << comm_->ErrorText();
    EXPECT_EQ(Read(Path("r")), bytes);
    ASSERT_TRUE(Download(list[0], Path("o"))) << comm_->ErrorText();
    EXPECT_EQ(Read(Path("o")), "x");
}

// Asked for the CRC, the receiver may send its blocks with the 8-bit sum;
// either form is taken, a bad check of either refused.
TEST_F(MicroZTest, BlocksCheckedBySumOrCrcAnswerTheCrcRequest) {
    for (const bool sum : {true, false}) {
        SCOPED_TRACE(sum ? "8-bit sums" : "CRC-16");
        SimHlq& sim = StartSim(Kind::PlainFiles, 9600, 9600);
        UseManualClock();
        std::string bytes(1000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 29 + 3);
        sim.AddFile("RSITEA98.123", bytes);
        sim.SetSumOnCrcRequest(sum);
        // Each block arrives twice with a bad check and right the third time, in both check forms.
        sim.SetBadChecks(2);
        Comm();
        const std::vector<DeviceFileEntry> list = List();
        ASSERT_EQ(list.size(), 1u);
        ASSERT_TRUE(Download(list[0], Path("r"))) << comm_->ErrorText();
        EXPECT_EQ(sim.LastRequest(), 'C');
        EXPECT_EQ(Read(Path("r")), bytes);
        // A block that STX starts carries 1024 bytes: taken whole, not as 128.
        sim.SetLongBlocks(true);
        // The whole file now fits in one block of 1024 with 24 bytes of padding, and that block
        // too is refused twice before it is taken.
        ASSERT_TRUE(Download(list[0], Path("stx"))) << comm_->ErrorText();
        EXPECT_EQ(Read(Path("stx")), bytes);
        comm_.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(MicroZTest, DeleteAndClearRemoveWhatTheReceiverHolds) {
    SimHlq& sim = StartSim(Kind::Series, 9600, 9600);
    UseManualClock();
    const SeriesSession s = MakeSeriesSession(1);
    AddSeries(sim, "DAY123", "VSITEA98.123", s);
    AddSeries(sim, "DAY123", "VSITEB98.123", s);
    AddSeries(sim, "DAY123_1", "VSITEA98.123", s);
    sim.AddFile("ALM98.123", s.almanac);
    Comm();
    // The listed name stands for the series' V, E and Y files in its directory.
    ASSERT_TRUE(comm_->DeleteFile("site123b.hlq")) << comm_->ErrorText();
    EXPECT_FALSE(sim.FindFile("DAY123/VSITEB98.123"));
    EXPECT_FALSE(sim.FindFile("DAY123/ESITEB98.123"));
    EXPECT_FALSE(sim.FindFile("DAY123/YSITEB98.123"));
    EXPECT_TRUE(sim.FindFile("DAY123/VSITEA98.123"));
    // A name that is not in the listing must be reported as a failure.
    EXPECT_FALSE(comm_->DeleteFile("SITE999A.HLQ"));
    // Renumbered by each listing, so clear goes by one listing.
    ASSERT_TRUE(comm_->ClearMemory()) << comm_->ErrorText();
    std::vector<std::string> left;
    for (const auto& [name, file] : sim.Files())
        left.push_back(name);
    // The almanac stays because it lies at the root and belongs to no single series.
    EXPECT_EQ(left, std::vector<std::string>{"ALM98.123"});
    EXPECT_TRUE(Names().empty());
}

TEST_F(MicroZTest, PlainDeleteGoesByTheReceiversName) {
    SimHlq& sim = StartSim(Kind::PlainFiles, 9600, 9600);
    UseManualClock();
    sim.AddFile("A.BIN", "a");
    sim.AddFile("B.BIN", "b");
    Comm();
    ASSERT_TRUE(comm_->DeleteFile("A.BIN")) << comm_->ErrorText();
    EXPECT_EQ(Heard("$PASHS,FIL,DELETE"), std::vector<std::string>{"$PASHS,FIL,DELETE,A.BIN"});
    EXPECT_EQ(Names(), std::vector<std::string>{"B.BIN"});
    // A file the receiver no longer holds is not reported deleted.
    ASSERT_TRUE(sim.RemoveFile("B.BIN"));
    EXPECT_FALSE(comm_->DeleteFile("B.BIN"));
    // The error text has to name the file that could not be deleted.
    EXPECT_NE(comm_->ErrorText().find("B.BIN"), std::string::npos);
}

TEST_F(MicroZTest, BadBlocksAreAskedAgainAndTooManyFail) {
    struct Case {
        int badChecks;
        bool done;
    };
    // The 700 bytes make six blocks. With three bad checks each, 18 refusals are endured over the
    // file, as no block has more than three in a row. Twenty in a row on one block must end the
    // transfer.
    for (const Case c : {Case{3, true}, Case{20, false}}) {
        SCOPED_TRACE(c.badChecks);
        SimHlq& sim = StartSim(Kind::PlainFiles, 9600, 9600);
        UseManualClock();
        sim.AddFile("A.BIN", std::string(700, 'a'));
        Comm();
        const std::vector<DeviceFileEntry> list = List();
        ASSERT_EQ(list.size(), 1u);
        // Set once the listing is done, so only the download that follows is affected.
        sim.SetBadChecks(c.badChecks);
        // ReceiveFile returns an integer; comparing it with 0 lets any non-zero value match done.
        EXPECT_EQ(Download(list[0], Path("a")) != 0, c.done) << comm_->ErrorText();
        if (c.done)
            EXPECT_EQ(Read(Path("a")), std::string(700, 'a'));
        else
            EXPECT_EQ(comm_->ErrorText(), "Comms data error");
        comm_.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(MicroZTest, SenderStoppingWithoutEndOfFileFailsTheDownload) {
    SimHlq& sim = StartSim(Kind::PlainFiles, 9600, 9600);
    UseManualClock();
    sim.AddFile("A.BIN", std::string(2000, 'a'));
    Comm();
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    // Set-up and queries answered, then four blocks, then nothing.
    sim.FallSilentAfter(14);
    EXPECT_FALSE(Download(list[0], Path("a")));
    EXPECT_FALSE(comm_->ErrorText().empty());
}

// The cancel comes from inside the progress callback, at the fifth report. The file needs 469
// blocks, so the transfer is far from its end by then.
TEST_F(MicroZTest, CancelEndsADownload) {
    SimHlq& sim = StartSim(Kind::PlainFiles, 115200, 115200);
    UseManualClock();
    sim.AddFile("A.BIN", std::string(60000, 'a'));
    MicroZComm& comm = Comm();
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    int reports = 0;
    comm.SetProgressCallback([&](int32_t) {
        if (++reports == 5)
            SetCancel();
    });
    EXPECT_FALSE(Download(list[0], Path("a")));
    EXPECT_EQ(comm.ErrorText(), "Transfer aborted.");
    // At most one more report may follow the cancel, so the flag has to be noticed within about a
    // block.
    EXPECT_LE(reports, 6);
}

// Runs on the real clock. At one damaged byte in a thousand, a block of 133 bytes with its CRC is
// hit about one time in eight. How many runs come through whole is left to chance and only
// recorded; DamagedRuns checks that each whole copy is exact and each failure has a text.
TEST_F(MicroZTest, DamagedLineGivesTheWholeFileOrAFailure) {
    SimHlq& sim = StartSim(Kind::Series, 115200, 115200, 0.001);
    const SeriesSession s = MakeSeriesSession(40);
    AddSeries(sim, "DAY123", "VSITEA98.123", s);
    sim.AddFile("ALM98.123", s.almanac);
    sim.SetIonosphere(s.iono);
    const int whole = DamagedRuns(
        4, [&] { return std::make_unique<MicroZComm>(&settings_, 1000); }, s.file);
    RecordProperty("whole", whole);
    // Makes sure the line really did damage bytes, as otherwise the runs would prove nothing.
    EXPECT_GT(sim.Damaged(), 0u);
}

// Checks the receiving side against an independent sender, with a relay in place of the simulator
// and the real clock, since sx is a separate process. The sizes cover a nearly empty block, an
// exact one with no padding, and files of several blocks.
TEST_F(MicroZTest, XmodemReceiveTakesWhatSxSends) {
    if (!serial::testing::HaveProgram("sx"))
        GTEST_SKIP() << "lrzsz is not installed (scripts/install-deps.sh)";
    for (size_t size : {size_t{1}, size_t{128}, size_t{1000}, size_t{5000}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The bytes of i * 7 alone repeat every 256, so every second block would be alike. Mixing
        // in i >> 7, the block number, makes the blocks differ, and a lost or doubled one shows.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7) ^ (i >> 7));
        // The temporary stream is closed at once, so sx finds the whole file. It is started in
        // this folder, which is why the bare name is enough.
        std::ofstream(Path("src.bin"), std::ios::binary) << bytes;
        // Declared before comm and sx, so it is destroyed after both and the line outlives its two
        // ends.
        serial::testing::Relay relay;
        MapPort(relay.PathA());
        settings_.port = kCom;
        settings_.baud = 115200;
        MicroZComm comm(&settings_, 1000);
        ASSERT_TRUE(comm.OpenPort());
        serial::testing::ChildOnTty sx({"sx", "-q", "src.bin"}, relay.SlaveB(), dir_.path().string());
        std::string got;
        // The size is passed because XMODEM pads the last block: for 5000 bytes, 39 full blocks
        // are followed by one of which only 8 bytes count. The sink appends and then yields true
        // through the comma operator.
        const int32_t done = comm.ReceiveXmodem(
            static_cast<uint32_t>(size), [&](const uint8_t* d, size_t n) { return got.append(reinterpret_cast<const char*>(d), n), true; },
            {});
        EXPECT_TRUE(done) << comm.ErrorText();
        EXPECT_EQ(got, bytes);
        // After a failed receive sx may still be trying to send, so it is stopped before the wait.
        if (!done)
            sx.Kill();
        // The exit code shows that the sender, too, considers the transfer complete.
        EXPECT_EQ(sx.Wait(60), 0);
    }
}

}  // namespace
}  // namespace nerabell::hlq::testing
