/*
 * Gives each test a simulator, a device model and the clock between them, and helpers to list,
 * fetch and create files. A test calls StartSim, which maps the port, then Model, which sets the
 * model up on that port without connecting; the listing helpers work on the model made last. The
 * clock, the prompt and the cancel flag are shared by the model and the test, so TearDown puts
 * them back in a fixed order.
 */
#pragma once
// A receiver model against the simulated receiver on a pseudo-terminal,
// with a manual clock that moves on only once the receiver is quiet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nerabell/corvaleq/device.h"
#include "nerabell/corvaleq/testing/simcorvaleq.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/modeltable.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/plainmodel.h"
#include "nerabell/objects/tests/simport.h"
#include "platform/os/clock.h"

namespace nerabell::corvaleq::testing {

// Settings words: 8 data bits, 1 stop bit, no parity, serial link.
inline constexpr uint32_t kWord9600 = 0x82A10;
inline constexpr uint32_t kWord115200 = 0xA2A00;

// The i / 256 term makes successive 256-byte stretches differ: with seed 0, byte 0 is 0 and byte
// 256 is 1. A swapped or repeated block therefore shows in a comparison.
inline std::string Pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + seed * 7 + i / 256) & 0xFF);
    return s;
}

// A file that is missing reads as an empty string, just like an empty one.
inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares whole lines, so "LOG 93" does not count "LOG 930".
inline int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class CorvaleQTest : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        SimPortTest::SetUp();
        previous_ = os::SetClock(&clock_);
        ClearCancel();
    }
    void TearDown() override {
        // The model goes first, while the simulator and its port still exist.
        if (model_)
            model_->Terminate();
        model_.reset();
        // The settle function holds a bare pointer to the simulator, so it is removed before the
        // simulator is destroyed.
        clock_.SetSettle({});
        sim_.reset();
        // The installed clock is a member of this fixture and must not stay in use after it.
        os::SetClock(previous_);
        ClearCancel();
        SimPortTest::TearDown();
    }

    SimCorvaleQ& StartSim(SimCorvaleQ::Setup setup = {}) {
        sim_ = std::make_unique<SimCorvaleQ>(setup);
        MapPort(sim_->PortPath());
        clock_.SetSettle([s = sim_.get()] { s->WaitQuiet(); });
        return *sim_;
    }

    CorvaleQDevice& Model(size_t row = 2, uint32_t word = kWord9600) { return Model(ModelRows()[row], word); }
    CorvaleQDevice& Model(const ModelRow& row, uint32_t word) {
        model_ = std::make_unique<CorvaleQDevice>(row);
        model_->Initialize(nullptr, u"\\Devices");
        model_->SetPort(kCom);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(model_->SetCommSettings(static_cast<int32_t>(word)), S_OK);
        // Short waits keep the searches brief; a test that needs the model's own waits sets the
        // timings again.
        model_->SetTimings({150, 1});
        model_->Advise(&prompt_);
        return *model_;
    }

    // The children as the pane lists them, by name.
    std::vector<com::Ptr<ISystemInfo>> Children(HRESULT* listed = nullptr) {
        std::vector<com::Ptr<ISystemInfo>> out;
        const HRESULT hr = model_->BeginEnum();
        if (listed)
            *listed = hr;
        // A listing that failed to begin is not ended either; the caller gets an empty list and
        // the code through `listed`.
        if (FAILED(hr))
            return out;
        for (com::Ptr<ISystemInfo> child; SUCCEEDED(model_->Next(child.Out()));)
            out.push_back(std::move(child));
        model_->EndEnum();
        return out;
    }
    std::vector<std::string> ChildNames(HRESULT* listed = nullptr) {
        std::vector<std::string> names;
        for (auto& c : Children(listed))
            names.push_back(nerabell::testing::NameOf(c.Get()));
        // Sorted, so expected lists need not follow the order in which the receiver sends its
        // entries.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Lists the directory again on each call, and returns an empty pointer when no name matches.
    com::Ptr<IFileInfoEx> Child(const std::string& name) {
        for (auto& c : Children())
            if (nerabell::testing::NameOf(c.Get()) == name)
                return c.Query<IFileInfoEx>(IID_IFileInfoEx);
        return {};
    }
    // A PC file as the pane hands it to an upload.
    com::Ptr<ISystemInfo> PcFile(const std::string& name, const std::string& bytes) {
        const auto path = std::filesystem::path(dir_.path()) / name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the FileObject is made.
        std::ofstream(path, std::ios::binary) << bytes;
        return com::Ptr<ISystemInfo>::Share(new FileObject(path, nullptr));
    }
    std::filesystem::path Local(const std::string& name) const { return std::filesystem::path(dir_.path()) / name; }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Monotonic() - start_);
    }

    // Members are destroyed in reverse order, so the clock, prompt and simulator outlive the model
    // that uses them; start_ reads clock_ and has to follow it.
    os::ManualClock clock_;
    std::chrono::steady_clock::time_point start_ = clock_.Monotonic();
    os::Clock* previous_ = nullptr;
    simdev::FakePrompt prompt_;
    std::unique_ptr<SimCorvaleQ> sim_;
    std::unique_ptr<CorvaleQDevice> model_;
    testsupport::TempDir dir_;
};

}  // namespace nerabell::corvaleq::testing
