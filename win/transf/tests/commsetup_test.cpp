/*
 * Tests the helpers behind the setup dialog: turning list entries into port and speed values,
 * checking the receive folder, and finding the present ports. The files and folders are temporary,
 * and ports are simulated by registry entries that name pseudo-terminals.
 */
#include "win/transf/commsetup.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

TEST(CommSetup, EntriesOfThePortAndSpeedLists) {
    struct Case {
        const char* entry;
        int port;
    } ports[] = {{"COM1", 0}, {"COM4", 3}, {"COM9", 8}, {"", 0}, {"LPT2", 0}, {"COM0", 0}};
    // Ports count from 0, so COM4 is 3; an entry that names no listed port gives 0, the same as
    // COM1.
    for (const auto& c : ports)
        EXPECT_EQ(TransferPortOfEntry(c.entry), c.port) << c.entry;
    EXPECT_EQ(TransferPortName(2), "COM3");
    EXPECT_EQ(TransferSpeedOfEntry("9600"), 9600);
    EXPECT_EQ(TransferSpeedOfEntry(""), 38400);
}

TEST(CommSetup, ReceiveFolderMustBeAFolderThatCanBeEntered) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "data");
    std::ofstream(dir / "file.txt") << "x";
    // Gets mode 0600 below: without the execute bit a folder exists but cannot be entered.
    std::filesystem::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0600);
    const std::string data = (dir / "data").string();
    struct Case {
        std::string text;
        std::optional<std::string> stored;
    } cases[] = {
        {data, data},
        {data + "/", data},
        {"", ""},
        {(dir / "missing").string(), std::nullopt},
        {(dir / "file.txt").string(), std::nullopt},
        {"/", "/"},
    };
    // A trailing slash is dropped except from the root itself, and an empty text is accepted,
    // unlike a missing folder or a plain file.
    for (const auto& c : cases)
        EXPECT_EQ(CheckedReceiveFolder(c.text), c.stored) << c.text;
    if (::geteuid() != 0) {  // root enters any folder
        EXPECT_EQ(CheckedReceiveFolder((dir / "locked").string()), std::nullopt);
    }
    ::chmod((dir / "locked").c_str(), 0700);
}

// Every present port the list can name is offered, beyond COM4 too.
TEST(CommSetup, PresentPortsUpToCom9AreOffered) {
    testsupport::TempDir cfg;
    ostest::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", cfg.path().c_str());
    serial::testing::PtyPair three, five, nine, ten;
    auto reg = os::UserRegistry();
    const char* key = "Software\\Travek\\Orbelle\\Ports";
    // These six point at a path that was not created, so they must not count as present.
    for (int n : {1, 2, 4, 6, 7, 8})
        ASSERT_TRUE(reg.SetValue(key, "COM" + std::to_string(n), os::RegValue::Text((cfg / "none").string())));
    ASSERT_TRUE(reg.SetValue(key, "COM3", os::RegValue::Text(three.SlavePath())));
    ASSERT_TRUE(reg.SetValue(key, "COM5", os::RegValue::Text(five.SlavePath())));
    ASSERT_TRUE(reg.SetValue(key, "COM9", os::RegValue::Text(nine.SlavePath())));
    ASSERT_TRUE(reg.SetValue(key, "COM10", os::RegValue::Text(ten.SlavePath())));
    // COM3, COM5 and COM9 come back as 2, 4 and 8; COM10 has a live terminal too but is left out.
    EXPECT_EQ(PresentTransferPorts(), (std::vector<int>{2, 4, 8}));
    EXPECT_EQ(FirstPresentTransferPort(), 2);
}

}  // namespace
