// Downloads of a real receiver file from the simulated receiver: blocks
// lost, repeated, out of order or damaged on the line, a receiver that stops
// midway, and the user's Cancel.

#include <memory>

#include "classlib/base/bytefield.h"
#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/pellion/getpellionfile.h"
#include "nerabell/pellion/tests/pelliontest.h"

namespace pelliontest {
namespace {

using namespace kestrova;

class DownloadTest : public PellionTest {
protected:
    // Lists the receiver and copies its file "REAL" to `target`.
    HRESULT Copy(const std::filesystem::path& target, IProgress* progress = nullptr) {
        if (FAILED(device_->Connect()))
            return E_FAIL;
        List();
        com::Ptr<ISystemInfo> child;
        if (FAILED(device_->FindChild(u"REAL.plq", child.Out())))
            return E_FAIL;
        com::Ptr<IFileInfoEx> file;
        child->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(file.Out()));
        return file->CopyToEx(com::Utf8ToWide(target.string()).c_str(), progress);
    }
    // The simulator's entry of "REAL" as the receiver lists it.
    DirectoryEntry EntryOfReal(size_t size) {
        DirectoryEntry e;
        e.name = "REAL";
        e.size = static_cast<uint32_t>(size);
        e.week1 = e.week2 = 1480;
        e.seconds1 = e.seconds2 = 518400;
        bytefield::PutLE<uint32_t>(e.raw, e.size);
        bytefield::PutLE<uint16_t>(e.raw + 44, e.week1);
        bytefield::PutLE<uint32_t>(e.raw + 46, e.seconds1);
        bytefield::PutLE<uint16_t>(e.raw + 50, e.week2);
        bytefield::PutLE<uint32_t>(e.raw + 52, e.seconds2);
        return e;
    }
    // No file under the target's name, and nothing left beside it.
    void ExpectNothingWritten(const std::filesystem::path& target) {
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_TRUE(std::filesystem::is_empty(target.parent_path()));
    }
};

TEST_F(DownloadTest, LostRepeatedAndSwappedBlocksGiveTheExactFileTheReaderOpens)
{
    ORBELLE_REAL_DATA(log, "rcvraw/ss2_20080517.log");
    std::vector<Frame> frames;
    const std::string receiverFile = RealReceiverFile(&frames);
    SimPellion::Config config;
    config.options.baud = 9600;
    config.options.mischief = {0.02, 0.02, 0.02, 7};
    config.blockSize = 249;
    SimPellion& sim = StartSim(config);
    sim.AddFile("REAL", receiverFile);
    sim.SetFileTime("REAL", 1480, 518400);
    UseManualClock();
    StartModel();
    const auto target = dir_ / "REAL.plq";
    ASSERT_EQ(Copy(target), S_OK);
    EXPECT_FALSE(sim.Requested().empty());  // the lost blocks were asked for again

    const std::string local = ReadBytes(target);
    ASSERT_EQ(local.size(), receiverFile.size() - 19);
    // The frames before the description moved behind the header.
    EXPECT_TRUE(local == ExpectedPlq(frames, EntryOfReal(receiverFile.size())));

    // The conversion library's reader gives the epochs of the source frames.
    const auto bare = dir_ / "source.log";
    {
        std::ofstream out(bare, std::ios::binary);
        for (const Frame& f : frames)
            out << Sealed(f);
    }
    std::unique_ptr<NReceiver> ours(GetPellionReceiver(target.string().c_str()));
    std::unique_ptr<NReceiver> source(GetCMCReceiver(bare.string().c_str(), 0));
    ASSERT_TRUE(ours);
    ASSERT_TRUE(source);
    NReceiverEpoch a, b;
    int epochs = 0;
    for (int m = kReadFirst; source->ReadEpoch(m, a); m = kReadNext, ++epochs) {
        ASSERT_TRUE(ours->ReadEpoch(m, b)) << epochs;
        ASSERT_EQ(a.time, b.time) << epochs;
        ASSERT_EQ(a.Count(), b.Count()) << epochs;
    }
    EXPECT_FALSE(ours->ReadEpoch(kReadNext, b));
    EXPECT_GT(epochs, 600);
}

TEST_F(DownloadTest, DamagedLineBytesEndIntactOrReportedFailed)
{
    ORBELLE_REAL_DATA(log, "rcvraw/ss2_20080517.log");
    std::vector<Frame> frames;
    RealReceiverFile(&frames);
    frames.resize(60);  // some 8 kB: the line runs at its real speed
    const std::string receiverFile = nerabell::pellion::testing::ReceiverFile(frames, CommonHeader(), 0);
    SimPellion::Config config;
    config.options.baud = 9600;
    config.options.relay = true;
    config.options.relayOptions.errorRate = 0.001;
    config.options.relayOptions.throttle = true;
    config.options.relayOptions.seed = 11;
    config.blockSize = 200;
    SimPellion& sim = StartSim(config);
    sim.AddFile("REAL", receiverFile);
    sim.SetFileTime("REAL", 1480, 518400);
    // The relay runs at the line's speed in real time, so the clock is the
    // real one; the transfer runs at 115200.
    StartModel(SerialWord(0x20000));
    const auto target = dir_ / "REAL.plq";
    const HRESULT hr = Copy(target);
    EXPECT_GT(sim.Damaged(), 0u);
    RecordProperty("copied", SUCCEEDED(hr) ? "intact" : "reported failed");
    RecordProperty("requested", static_cast<int>(sim.Requested().size()));
    if (SUCCEEDED(hr))
        EXPECT_TRUE(ReadBytes(target) == ExpectedPlq(frames, EntryOfReal(receiverFile.size())));
    else
        ExpectNothingWritten(target);
}

TEST_F(DownloadTest, AReceiverThatStopsMidwayFailsTheCopyAndLeavesNoFile)
{
    ORBELLE_REAL_DATA(log, "rcvraw/ss2_20080517.log");
    std::vector<Frame> frames;
    SimPellion::Config config;
    config.options.baud = 9600;
    SimPellion& sim = StartSim(config);
    sim.AddFile("REAL", RealReceiverFile(&frames));
    UseManualClock();
    StartModel();
    ASSERT_EQ(device_->Connect(), S_OK);
    List();
    sim.FallSilentAfter(40);
    const auto target = dir_ / "REAL.plq";
    EXPECT_TRUE(FAILED(Copy(target)));
    ExpectNothingWritten(target);
}

// Presses Cancel when the progress reaches a block.
struct CancelAt final : IProgress {
    explicit CancelAt(simdev::FakePrompt& prompt, ULONG bytes) : prompt(prompt), bytes(bytes) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT OnProgress(ULONG done) override {
        last = done;
        if (done >= bytes && !pressed)
            pressed = SUCCEEDED(prompt.Press(prompt::kRespondCancel));
        return S_OK;
    }
    simdev::FakePrompt& prompt;
    ULONG bytes, last = 0;
    bool pressed = false;
};

TEST_F(DownloadTest, CancelEndsTheCopyAtTheNextBlockAndClosesTheReceiverFile)
{
    ORBELLE_REAL_DATA(log, "rcvraw/ss2_20080517.log");
    std::vector<Frame> frames;
    SimPellion::Config config;
    config.options.baud = 9600;
    config.blockSize = 100;
    SimPellion& sim = StartSim(config);
    sim.AddFile("REAL", RealReceiverFile(&frames));
    StartModel();
    const auto target = dir_ / "REAL.plq";
    CancelAt cancel(prompt_, 1000);
    EXPECT_EQ(Copy(target, &cancel), E_ABORT);
    EXPECT_TRUE(cancel.pressed);
    EXPECT_EQ(cancel.last, 1000u);  // not one block more after the press
    ExpectNothingWritten(target);
    const auto modes = sim.Modes();
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[modes.size() - 2], 0);
    EXPECT_EQ(modes.back(), 3);
    EXPECT_FALSE(CancelSet());
}

TEST_F(DownloadTest, BlocksTooLargeForAFrameAreRefused)
{
    SimPellion::Config config;
    config.options.baud = 9600;
    config.blockSize = 250;  // 10 + 250 bytes: more than a frame holds
    SimPellion& sim = StartSim(config);
    sim.AddFile("REAL", std::string(1000, 'z'));
    StartModel();
    const auto target = dir_ / "REAL.plq";
    EXPECT_TRUE(FAILED(Copy(target)));
    ExpectNothingWritten(target);
    EXPECT_EQ(sim.Modes(), (std::vector<int>{2, 0, 3}));
}

TEST_F(DownloadTest, AFastTransferPowersTheReceiverOffAtTheEnd)
{
    SimPellion::Config config;
    config.options.baud = 19200;
    SimPellion& sim = StartSim(config);
    sim.AddFile("REAL", nerabell::pellion::testing::ReceiverFile({NewFrame(23, 40)}, CommonHeader(), 0));
    StartModel(SerialWord(0x40));  // 38400
    const auto target = dir_ / "REAL.plq";
    ASSERT_EQ(Copy(target), S_OK);
    EXPECT_TRUE(device_->HighSpeed());
    // The command link was set to 19200, never to 38400's wrapped byte.
    EXPECT_EQ(sim.RateChanges(), (std::vector<uint32_t>{19200}));
    EXPECT_FALSE(sim.PoweredOff());
    device_->Terminate();
    EXPECT_TRUE(sim.AwaitPoweredOff());
}

}  // namespace
}  // namespace pelliontest
