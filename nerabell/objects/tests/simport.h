#pragma once
// Tests that open the scripted instrument through the port wrapper: COM<n>
// is mapped to the instrument's device in a private registry store, and the
// serial layer runs for the life of the test.

#include <gtest/gtest.h>

#include <string>

#include "nerabell/port/portwrapper.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace simdev::testing {

class SimPortTest : public ::testing::Test {
protected:
    static constexpr int kCom = 7;

    void SetUp() override {
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        nerabell::port::PortLibInit();
    }
    void TearDown() override { nerabell::port::PortLibTerm(); }

    void MapPort(const std::string& device, int com = kCom) {
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(com),
                                                os::RegValue::Text(device)));
    }

    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
};

}  // namespace simdev::testing
