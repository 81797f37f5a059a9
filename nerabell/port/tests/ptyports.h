#pragma once
// COM21 to COM23 are the slaves of pty pairs; a test plays the device on the
// masters. The serial layer is started and stopped around each test.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "nerabell/port/comport.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace nerabell::port::testing {

class PtyPorts : public ::testing::Test {
protected:
    static constexpr int kFirstCom = 21;

    void SetUp() override {
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        for (size_t i = 0; i < ptys_.size(); ++i)
            ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports",
                                                    "COM" + std::to_string(kFirstCom + i),
                                                    os::RegValue::Text(ptys_[i].SlavePath())));
        ComPortLibInit();
    }
    void TearDown() override { ComPortLibTerm(); }

    int Master(int i = 0) const { return ptys_[static_cast<size_t>(i)].Master(); }

    void Feed(const std::string& bytes, int i = 0) {
        ASSERT_EQ(::write(Master(i), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The next n bytes the port sent (bounded wait).
    std::string Take(size_t n, int i = 0) {
        std::string got;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < n && std::chrono::steady_clock::now() < until) {
            pollfd pfd{Master(i), POLLIN, 0};
            if (::poll(&pfd, 1, 10) == 1) {
                char buf[4096];
                ssize_t r = ::read(Master(i), buf, std::min(sizeof buf, n - got.size()));
                if (r > 0) got.append(buf, static_cast<size_t>(r));
            }
        }
        return got;
    }

    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
    std::array<serial::testing::PtyPair, 3> ptys_;
};

}  // namespace nerabell::port::testing
