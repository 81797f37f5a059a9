#pragma once
// Tests of the receiver link against the simulated receiver on a
// pseudo-terminal: COM7 is mapped to the receiver's device in a private
// registry store, and a manual clock lets time-outs pass at once.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"
#include "zuvex/operations.h"
#include "zuvex/testing/simzuvex.h"

namespace zuvex::testing {

class RecordedStatus final : public StatusBox {
public:
    int AddLine(const std::string& line) override
    {
        lines.push_back(line);
        return static_cast<int>(lines.size()) - 1;
    }
    void AppendTo(int index, const std::string& text) override { lines.at(static_cast<size_t>(index)) += text; }
    void Clear() override { lines.clear(); }
    std::vector<std::string> lines;
};

class LinkTest : public ::testing::Test {
protected:
    static constexpr int kCom = 7;

    void SetUp() override { env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str()); }
    void TearDown() override { os::SetClock(nullptr); }

    // A receiver at `baud` on COM7; the link's waits on the manual clock.
    void StartReceiver(uint32_t baud)
    {
        sim_ = std::make_unique<SimZuvex>(baud);
        MapPort(sim_->PortPath());
        clock_.SetSettle([this] { sim_->WaitQuiet(); });
        link_.portIndex = kCom - 1;
    }
    void MapPort(const std::string& device)
    {
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCom),
                                                os::RegValue::Text(device)));
    }

    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
    os::ManualClock clock_{std::chrono::system_clock::now()};
    transport::WaitContext waits_{&clock_};
    RecordedStatus status_;
    ReceiverLink link_{status_, waits_};
    ConfigOperations operations_{link_, status_};
    std::unique_ptr<SimZuvex> sim_;
};

}  // namespace zuvex::testing
