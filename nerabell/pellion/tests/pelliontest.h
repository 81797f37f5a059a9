#pragma once
// What the tests of the Pellion receiver share: a simulated receiver mapped
// to a COM port, a model connected over it by serial cable, and the source
// data of a receiver file made from real receiver frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "indep/ncmc/ncmc.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/pellion/device.h"
#include "nerabell/pellion/download.h"
#include "nerabell/pellion/plqfile.h"
#include "nerabell/pellion/testing/simpellion.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace pelliontest {

using namespace nerabell;
using namespace nerabell::pellion;
using nerabell::pellion::testing::SimPellion;

// Serial cable, 8 data bits, no parity, 1 stop bit, at `rateBit`.
inline int32_t SerialWord(uint32_t rateBit = 0x10) { return static_cast<int32_t>(0x80A00 | 0x2000 | rateBit); }

// The whole frames of a receiver log, in order (bytes between them left out).
inline std::vector<Frame> WholeFrames(const std::string& bytes)
{
    std::vector<Frame> frames;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = ncmc::FrameAt({p + i, bytes.size() - i});
        if (n == 0) {
            ++i;
            continue;
        }
        frames.emplace_back(p + i, p + i + n);
        i += n + 2;
    }
    return frames;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Sealed(Frame f)
{
    ncmc::Seal(f);
    return std::string(f.begin(), f.end());
}

// The start of the suite's common header of a Pellion data file (type 34).
inline std::vector<uint8_t> CommonHeader()
{
    std::vector<uint8_t> h(160, 0);
    std::memcpy(h.data(), "Pellion raw data", 16);
    h[60] = 0x1A;
    std::memcpy(h.data() + 61, "VELMORA", 7);
    h[68] = 34;
    h[69] = 1;
    return h;
}

// The local file a download of `receiverFile` must give: header, its sum,
// then the frames without the description.
inline std::string ExpectedPlq(const std::vector<Frame>& frames, const DirectoryEntry& entry)
{
    Frame description = NewFrame(kMsgFileSystem, 165);
    description[4] = kSubDescription;
    const auto h = CommonHeader();
    std::copy(h.begin(), h.end(), description.begin() + 5);
    const auto header = BuildHeader(description, &entry);
    std::string out(header.begin(), header.end());
    const uint16_t sum = ncmc::FrameSum(header.data(), header.size());
    out += static_cast<char>(sum & 0xFF);
    out += static_cast<char>(sum >> 8);
    for (const Frame& f : frames)
        out += Sealed(f);
    return out;
}

class PellionTest : public simdev::testing::SimPortTest {
protected:
    void TearDown() override {
        if (device_)
            device_->Terminate();
        device_.reset();
        os::SetClock(nullptr);
        sim_.reset();
        SimPortTest::TearDown();
    }

    SimPellion& StartSim(SimPellion::Config config) {
        sim_ = std::make_unique<SimPellion>(config);
        MapPort(sim_->PortPath());
        return *sim_;
    }
    // A model over the simulator by serial cable at `word`.
    PellionDevice& StartModel(int32_t word = SerialWord(), int32_t nameId = 4526) {
        const int32_t filter = nameId == 4526 ? 4527 : 4519, icon = nameId == 4526 ? 4828 : 4832;
        device_ = std::make_unique<PellionDevice>(nameId, filter, icon);
        device_->Initialize(nullptr, u"\\Devices");
        device_->Advise(&prompt_);
        EXPECT_EQ(device_->SetCommSettings(word), S_OK);
        device_->SetPort(kCom);
        return *device_;
    }
    // A manual clock that lets the simulator settle before time moves.
    void UseManualClock() {
        clock_.SetSettle([this] {
            if (sim_)
                sim_->WaitQuiet();
        });
        os::SetClock(&clock_);
    }
    std::vector<com::Ptr<ISystemInfo>> List() {
        std::vector<com::Ptr<ISystemInfo>> out;
        if (FAILED(device_->BeginEnum()))
            return out;
        com::Ptr<ISystemInfo> child;
        while (SUCCEEDED(device_->Next(child.Out())))
            out.push_back(std::move(child));
        device_->EndEnum();
        return out;
    }
    // The receiver file of real frames with its description after `before`
    // of them; `frames` gets the frames.
    std::string RealReceiverFile(std::vector<Frame>* frames, size_t before = 3) {
        const auto path = testsupport::sharedDataRoot() / "rcvraw/ss2_20080517.log";
        *frames = WholeFrames(ReadBytes(path));
        return nerabell::pellion::testing::ReceiverFile(*frames, CommonHeader(), before);
    }

    testsupport::TempDir dir_;
    simdev::FakePrompt prompt_;
    os::ManualClock clock_{std::chrono::system_clock::now()};
    std::unique_ptr<SimPellion> sim_;
    std::unique_ptr<PellionDevice> device_;
};

}  // namespace pelliontest
