// The QN3 protocol object against the simulated receiver over a pty.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/qn3/qn3comm.h"
#include "nerabell/qn3/testing/simqn3.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace nerabell::qn3::testing {
namespace {

// Ties one QN3Comm to one simulator for each test. Tests that loop over cases call TearDown and
// SetUp themselves, so both must leave the fixture ready for another Start.
class QN3CommTest : public simdev::testing::SimPortTest {
protected:
    // The order matters: the protocol object goes while its simulator is still there, and the
    // manual clock is unset before `sim_` goes, because the clock's settle hook calls into it. The
    // cancel flag lives outside the fixture and would otherwise reach the next test.
    void TearDown() override {
        comm_.reset();
        os::SetClock(nullptr);
        ClearCancel();
        sim_.reset();
        SimPortTest::TearDown();
    }
    // The returned reference lasts until TearDown or the next Start. A positive `errorRate` puts
    // the damaging relay into the line.
    SimQn3& Start(double errorRate = 0, bool manualClock = true) {
        serial::testing::SimInstrument::Options options;
        options.baud = 9600;
        if (errorRate > 0) {
            options.relay = true;
            options.relayOptions.errorRate = errorRate;
        }
        sim_ = std::make_unique<SimQn3>(options);
        MapPort(sim_->PortPath());
        settings_.port = kCom;
        if (manualClock) {
            // The hook looks up `sim_` each time it runs, so the simulator must exist for as long
            // as this clock is set.
            clock_.SetSettle([this] { sim_->WaitQuiet(); });
            os::SetClock(&clock_);
        }
        comm_ = std::make_unique<QN3Comm>(&settings_, 1000);
        return *sim_;
    }
    // Returns copies and frees the list itself, so the `next` of a copy points to freed memory and
    // must not be followed. A failure is only an EXPECT here, as ASSERT cannot be used in a
    // function that returns a value; callers check the size.
    std::vector<DeviceFileEntry> List() {
        DeviceFileEntry* list = nullptr;
        std::vector<DeviceFileEntry> out;
        EXPECT_TRUE(comm_->GetDirectory(&list)) << comm_->ErrorText();
        for (const DeviceFileEntry* e = list; e; e = e->next)
            out.push_back(*e);
        FreeDeviceFileList(list);
        return out;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Takes the entry by value, so the path is set in a copy and the caller's entry can be used
    // again.
    int32_t Download(DeviceFileEntry entry, const std::string& path) {
        SetEntryText(entry.localPath, path.c_str());
        return comm_->ReceiveFile(&entry);
    }
    // Without the `i >> 8` term the bytes would repeat every 256, and a block delivered twice or
    // out of order would go unseen. With seed 1, byte 0 is 1 and byte 256 is 0.
    static std::string Pattern(size_t n, int seed) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) ^ (i >> 8));
        return s;
    }

    os::ManualClock clock_;
    testsupport::TempDir dir_;
    SerialSettings settings_;
    std::unique_ptr<SimQn3> sim_;
    // Declared last so that it is destroyed first, before the settings it was given a pointer to.
    std::unique_ptr<QN3Comm> comm_;
};

TEST_F(QN3CommTest, ListsDownloadsAndDeletes) {
    SimQn3& sim = Start();
    sim.AddQn3File("AB", 0x0108, Pattern(3000, 1));  // the file number carries the volume-label bit
    sim.AddQn3File("SITE0001", 2, Pattern(256, 2));
    sim.AddQn3File("EMPTY", 3, "");
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 3u);
    struct Row {
        const char* name;
        const char* held;
        uint32_t size;
        int32_t tag;
    };
    // Sizes are the listed KB times 1024: 3000 bytes list as 3 KB, so 3072. The tag is the low
    // byte of the number, 0x08 for 0x0108.
    const Row rows[] = {{"AB.QN3", "AB", 3072, 0x08}, {"SITE0001.QN3", "SITE0001", 1024, 2}, {"EMPTY.QN3", "EMPTY", 0, 3}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(list[i].name, rows[i].name);
        EXPECT_EQ(list[i].size, rows[i].size);
        EXPECT_EQ(list[i].tag, rows[i].tag);
        EXPECT_EQ(list[i].attributes, 0) << "the number stays out of the attributes";
        const std::string path = Path("f" + std::to_string(i));
        ASSERT_TRUE(Download(list[i], path)) << comm_->ErrorText();
        // The file must have its true 3000 bytes, not the 3072 listed, so the listed size cannot
        // decide where a download ends.
        EXPECT_EQ(Read(path), sim.FindFile(rows[i].held)->bytes);
    }
    EXPECT_FALSE(comm_->SendFile(Path("f0").c_str()));
    EXPECT_FALSE(comm_->ErrorText().empty());

    // The packet deletes by position, so the name has to be turned into one; the listing below
    // shows that only one file went.
    EXPECT_TRUE(comm_->DeleteFile("SITE0001.QN3")) << comm_->ErrorText();
    EXPECT_FALSE(sim.FindFile("SITE0001"));
    EXPECT_FALSE(comm_->DeleteFile("site0001.qn3"));  // names compare exactly
    EXPECT_NE(comm_->ErrorText().find("site0001.qn3"), std::string::npos);
    EXPECT_EQ(List().size(), 2u);
    EXPECT_TRUE(comm_->QueryStatus());
}

TEST_F(QN3CommTest, DirectoryInOneBlockOrMany) {
    for (int perBlock : {10, 2, 1}) {
        SCOPED_TRACE(perBlock);
        SimQn3& sim = Start();
        sim.SetRecordsPerBlock(perBlock);
        for (int i = 0; i < 3; ++i)
            sim.AddQn3File("F" + std::to_string(i), static_cast<uint32_t>(i), "x");
        std::vector<std::string> names;
        for (const DeviceFileEntry& e : List())
            names.emplace_back(e.name);
        EXPECT_EQ(names, (std::vector<std::string>{"F0.QN3", "F1.QN3", "F2.QN3"}));
        // Connect, then one read per block.
        EXPECT_EQ(sim.Requests(), 1 + (3 + perBlock - 1) / perBlock);
        TearDown();
        SetUp();
    }
}

TEST_F(QN3CommTest, RefusedReadsAreAskedAgainThreeTimes) {
    struct Case {
        int refusals;
        bool done;
    };
    // Two refusals leave a third try that succeeds, three use up the tries: a block is asked for
    // three times in all.
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.refusals);
        SimQn3& sim = Start();
        sim.AddQn3File("A", 1, Pattern(600, 3));
        const std::vector<DeviceFileEntry> list = List();
        ASSERT_EQ(list.size(), 1u);
        // Set after the listing, whose directory read would have used up a refusal.
        sim.RefuseReads(c.refusals);
        EXPECT_EQ(Download(list[0], Path("a")) != 0, c.done);
        if (c.done)
            EXPECT_EQ(Read(Path("a")), Pattern(600, 3));
        else
            EXPECT_EQ(comm_->ErrorText(), "Comms data error");
        TearDown();
        SetUp();
    }
}

TEST_F(QN3CommTest, ReplyAnnouncingMoreThan256BytesIsRefused) {
    SimQn3& sim = Start();
    sim.AddQn3File("A", 1, Pattern(256, 4));
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    // Also set after the listing, as it would spoil directory replies too. The payload is 264
    // bytes, within kMaxPayload, so the frame itself is sound and only the announced count is
    // wrong.
    sim.AnnounceExtra(40);  // 296 bytes announced, 256 sent
    EXPECT_FALSE(Download(list[0], Path("a")));
    EXPECT_FALSE(comm_->ErrorText().empty());
}

TEST_F(QN3CommTest, SilentReceiverAndCancel) {
    SimQn3& sim = Start();
    sim.AddQn3File("A", 1, Pattern(100000, 5));
    const std::vector<DeviceFileEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    int reports = 0;
    comm_->SetProgressCallback([&](int32_t) {
        // Cancel comes in the middle of the file, which needs 391 blocks; a count still at 3
        // afterwards shows that nothing was reported after it.
        if (++reports == 3)
            SetCancel();
    });
    EXPECT_FALSE(Download(list[0], Path("c")));
    EXPECT_EQ(comm_->ErrorText(), "Transfer aborted.");
    EXPECT_EQ(reports, 3);
    ClearCancel();
    // The callback holds a reference to the local `reports`, while `comm_` outlives this test
    // body.
    comm_->SetProgressCallback({});

    sim.FallSilentAfter(0);
    EXPECT_FALSE(Download(list[0], Path("s")));
    EXPECT_EQ(comm_->ErrorText(), "Error getting response");
    comm_->EndOperation();
    EXPECT_FALSE(comm_->LinkReady());
}

// Damage falls by chance, so neither count is fixed. What must hold is that a download reported as
// done is identical to the source and a failed one leaves an error text.
TEST_F(QN3CommTest, DamagedLineGivesTheWholeFileOrAFailure) {
    SimQn3& sim = Start(0.001, false);
    sim.AddQn3File("A", 1, Pattern(4000, 6));
    int whole = 0, failed = 0;
    for (int i = 0; i < 6; ++i) {
        // A new object for each try, so that no state of a failed one carries over.
        comm_ = std::make_unique<QN3Comm>(&settings_, 1000);
        DeviceFileEntry* list = nullptr;
        // A damaged directory may fail or come back empty; both count as a failed try.
        if (!comm_->GetDirectory(&list) || !list) {
            ++failed;
            FreeDeviceFileList(list);
            continue;
        }
        DeviceFileEntry entry = *list;
        FreeDeviceFileList(list);
        const std::string path = Path("d" + std::to_string(i));
        if (Download(entry, path)) {
            ++whole;
            EXPECT_EQ(Read(path), Pattern(4000, 6)) << "a file reported whole differs";
        } else {
            ++failed;
            EXPECT_FALSE(comm_->ErrorText().empty());
        }
    }
    EXPECT_EQ(whole + failed, 6);
    // Shows that the relay did damage bytes; without it the test could pass on a clean line.
    EXPECT_GT(sim.Damaged(), 0u);
}

}  // namespace
}  // namespace nerabell::qn3::testing
