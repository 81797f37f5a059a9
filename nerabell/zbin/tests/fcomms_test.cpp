// The feature-code protocol object against the simulated collector on a
// pseudo-terminal: listing names, downloads whose damaged blocks are
// refused and never written, uploads named from the file's first record,
// a damaged line.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testsupport/bytes.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/zbin/bcomms.h"
#include "nerabell/zbin/fcomms.h"
#include "nerabell/zbin/testing/featuresim.h"
#include "platform/serial/testing/linespeed.h"

namespace nerabell::zbin {
namespace {

namespace fs = std::filesystem;
using testing::FeatureSim;
using testing::StackFile;



// Fixture that joins a protocol object to a simulated collector on the port SimPortTest maps. A
// test calls Start first and builds its FComms or BComms afterwards, because only Start puts the
// port and baud rate into settings_.
class FCommsTest : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        SimPortTest::SetUp();
        // The cancel flag belongs to no protocol object, so one left set by an earlier test would
        // abort the next transfer.
        ClearCancel();
    }
    // Replaces any running simulator, so the reference it returns is good only until the next
    // Start or the reset of sim_.
    FeatureSim& Start(serial::testing::SimInstrument::Options options = {}, uint32_t baud = 9600) {
        // The argument overrides the rate in options, which keeps the simulator and settings_ at
        // one speed.
        options.baud = baud;
        sim_ = std::make_unique<FeatureSim>(options);
        MapPort(sim_->PortPath());
        settings_.port = kCom;
        settings_.baud = baud;
        return *sim_;
    }
    // A file downloaded and one uploaded through a line that keeps to
    // `baud`, on the real clock: whole, and their rows of the table.
    void CopyAtLineSpeed(uint32_t baud, size_t bytes) {
        SCOPED_TRACE(baud);
        serial::testing::SimInstrument::Options options;
        options.relay = true;
        options.relayOptions.throttle = true;
        FeatureSim& sim = Start(options, baud);
        const std::string down = testsupport::RandomBytes(bytes, baud);
        sim.AddFile("codes", down);
        {
            // The block ends this object before the upload opens a second one on the same port.
            FComms f(&settings_);
            const serial::testing::LineSpeedRow row;
            // The file is read back only after the download has returned 1; a failed transfer
            // gives false without touching it.
            const bool whole = Download(f, 0, dir_.path() / "line.fcs") == 1 &&
                               testsupport::FileBytes(dir_.path() / "line.fcs") == down;
            EXPECT_TRUE(whole) << f.ErrorText();
            row.Print("Z-Bin feature codes, down", baud, bytes, whole);
        }
        const std::string up = StackFile("ROADS", bytes);
        const fs::path local = dir_.path() / "up.fcs";
        std::ofstream(local, std::ios::binary) << up;
        {
            FComms f(&settings_);
            LocalFileRecord record;
            // string::copy writes no terminator, so the end of the path comes from what the fresh
            // record already holds.
            local.string().copy(record.path, local.string().size());
            const serial::testing::LineSpeedRow row;
            bool whole = f.SendFiles(&record) == 1;
            // SendFiles reports the PC's side only; the simulator is left to settle before its
            // files are examined.
            sim.WaitQuiet();
            whole = whole && sim.FindFile("ROADS.FCS") && sim.FindFile("ROADS.FCS")->bytes == up;
            EXPECT_TRUE(whole) << f.ErrorText();
            row.Print("Z-Bin feature codes, up", baud, up.size(), whole);
        }
        sim_.reset();
    }
    // Lists and downloads the listed file `index` to `local`.
    int32_t Download(FComms& f, size_t index, const fs::path& local) {
        DeviceFileEntry* list = nullptr;
        if (!f.GetDirectory(&list)) return 0;
        DeviceFileEntry* e = list;
        for (size_t i = 0; e && i < index; ++i) e = e->next;
        // An index past the end leaves e null and returns 0, the same as a failed listing: with
        // one file listed, index 1 steps to the null next.
        int32_t r = 0;
        if (e) {
            // ReceiveFile takes its destination from the entry, so the path has to be set first.
            SetEntryText(e->localPath, local.c_str());
            r = f.ReceiveFile(e);
        }
        // The entry belongs to the list, which therefore has to outlive ReceiveFile.
        FreeDeviceFileList(list);
        return r;
    }

    testsupport::TempDir dir_;
    SerialSettings settings_;
    std::unique_ptr<FeatureSim> sim_;
};

TEST_F(FCommsTest, ListsWithSafeNamesAndTheTypesExtensions) {
    FeatureSim& sim = Start();
    sim.AddFile("codes", "x");
    sim.AddFile("../../up", "y");
    sim.SetType("../../up", 16);
    sim.AddFile("plan", "z");
    sim.SetType("plan", 128);
    FComms f(&settings_);
    DeviceFileEntry* list = nullptr;
    ASSERT_EQ(f.GetDirectory(&list), 1) << f.ErrorText();
    EXPECT_EQ(f.BlockSize(), 2048);  // the send buffer of 9600 baud
    std::vector<std::string> names;
    for (DeviceFileEntry* e = list; e; e = e->next) names.push_back(e->name);
    FreeDeviceFileList(list);
    // The order is not that of the AddFile calls: "../../up" comes first, as '.' sorts before
    // letters. Its path characters are gone and type 16 adds no extension, while 128 gives .PS and
    // the untouched type .FCS.
    EXPECT_EQ(names, (std::vector<std::string>{"UP", "CODES.FCS", "PLAN.PS"}));
}

TEST_F(FCommsTest, DownloadsWriteOnlyBlocksWhoseCrcMatches) {
    struct Case {
        const char* what;
        int damaged;
    } cases[] = {{"a clean line", 0}, {"three damaged blocks, each sent again", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FeatureSim& sim = Start();
        const std::string bytes = testsupport::RandomBytes(3000, 7);
        sim.AddFile("codes", bytes);
        sim.DamageNextBlocks(c.damaged);
        FComms f(&settings_);
        // Damage may cost repeats but not the transfer: the second case must also return 1. Both
        // passes write the same bytes to the same path, so this result and the comparison below
        // are needed together.
        EXPECT_EQ(Download(f, 0, dir_.path() / "codes.fcs"), 1) << f.ErrorText();
        EXPECT_TRUE(testsupport::FileBytes(dir_.path() / "codes.fcs") == bytes);
    }
}

// A cancel while connecting ends the connection as the user's cancel,
// whether the collector answers or not, in both protocol objects.
TEST_F(FCommsTest, ACancelWhileConnectingIsACancelNotAConnectionError) {
    for (bool silent : {false, true}) {
        for (bool feature : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (silent ? "silent" : "answering") << (feature ? " FComms" : " BComms"));
            FeatureSim& sim = Start();
            // Silent from the first byte, so the connection can't end by an answer and the cancel
            // has to be noticed while waiting.
            if (silent) sim.FallSilentAfter(0);
            std::unique_ptr<ZBinLink> link;
            if (feature) link = std::make_unique<FComms>(&settings_);
            else link = std::make_unique<BComms>(&settings_);
            // Set before PrepareLink rather than from another thread, so the outcome doesn't
            // depend on timing.
            SetCancel();
            EXPECT_EQ(link->PrepareLink(), 0);
            EXPECT_EQ(link->ErrorId(), kErrAborted) << link->ErrorText();
            EXPECT_FALSE(link->LinkReady());
            // The link is closed while the simulator still holds the other end of the line.
            link.reset();
            // Start doesn't clear the flag, so the next of the four combinations would begin
            // cancelled.
            ClearCancel();
            sim_.reset();
        }
    }
}

TEST_F(FCommsTest, AtTheCollectorsLineSpeedFilesArriveWholeBothWays) { CopyAtLineSpeed(19200, 3000); }

// bench/port/blockspeed.sh
TEST_F(FCommsTest, DISABLED_LineSpeedTable) {
    // GoogleTest skips this unless disabled tests are asked for. At ten line bits a byte the rows
    // need at least 25, 16.7 and 16.7 seconds in each direction.
    for (auto [baud, bytes] : {std::pair{2400u, size_t{6000}}, std::pair{9600u, size_t{16000}},
                               std::pair{19200u, size_t{32000}}})
        CopyAtLineSpeed(baud, bytes);
}

TEST_F(FCommsTest, UploadsUnderTheNameOfTheFirstRecord) {
    FeatureSim& sim = Start();
    const std::string file = StackFile("ROADS", 5000);
    // The local name shares nothing with ROADS, so that name can only come from the file's
    // contents.
    const fs::path local = dir_.path() / "anything.fcs";
    std::ofstream(local, std::ios::binary) << file;
    FComms f(&settings_);
    LocalFileRecord record;
    local.string().copy(record.path, local.string().size());
    EXPECT_EQ(f.SendFiles(&record), 1) << f.ErrorText();
    sim.WaitQuiet();
    // The header carries the bare name; the simulator files it with the extension, as ROADS.FCS.
    EXPECT_EQ(sim.Headers(), std::vector<std::string>{"ROADS"});
    ASSERT_TRUE(sim.FindFile("ROADS.FCS"));
    EXPECT_TRUE(sim.FindFile("ROADS.FCS")->bytes == file);
}

// One byte in a thousand damaged: a download ends intact or failed.
TEST_F(FCommsTest, ADamagedLineNeverGivesASilentlyWrongFile) {
    int intact = 0;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        serial::testing::SimInstrument::Options o;
        o.relay = true;
        // Over 4000 bytes this damages about four on average, and a pass with none has a chance of
        // about 2 percent, so repeats are nearly certain to be needed.
        o.relayOptions.errorRate = 0.001;
        o.relayOptions.seed = seed;
        FeatureSim& sim = Start(o);
        const std::string bytes = testsupport::RandomBytes(4000, seed);
        sim.AddFile("codes", bytes);
        FComms f(&settings_);
        // One file per seed, so a leftover from another pass is never compared.
        const fs::path local = dir_.path() / ("d" + std::to_string(seed));
        // A reported failure is an accepted outcome; a reported success must have the exact bytes.
        if (Download(f, 0, local) == 1) {
            ++intact;
            EXPECT_TRUE(testsupport::FileBytes(local) == bytes);
        }
    }
    // Without this, three failed downloads would pass the test with nothing compared.
    EXPECT_GT(intact, 0);
}

}  // namespace
}  // namespace nerabell::zbin
