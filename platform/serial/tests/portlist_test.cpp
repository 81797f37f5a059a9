#include "platform/serial/portlist.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/registry.h"
#include "platform/serial/portnames.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;
using serial::ListPorts;
using serial::PortEntry;

// A machine's dev/ and sys/ in a folder: ttyS0 a UART the kernel found,
// ttyS1 a node without one, a USB adapter with its udev name, and a
// modem-class device that is really a pseudo-terminal.
class FakeMachine {
public:
    FakeMachine() {
        fs::create_directories(root() / "dev/serial/by-id");
        for (const char* name : {"ttyS0", "ttyS1", "ttyUSB0", "tty0", "ttyprintk"})
            Touch(root() / "dev" / name);
        Uart("ttyS0", "4");
        Uart("ttyS1", "0");
        fs::create_symlink("../../ttyUSB0", root() / "dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0");
        fs::create_symlink(pty_.SlavePath(), root() / "dev/ttyACM0");
    }

    const fs::path& root() const { return dir_.path(); }
    std::string Dev(const std::string& name) const { return (root() / "dev" / name).string(); }

    static void Touch(const fs::path& file) { std::ofstream(file).put('\0'); }

    void Uart(const std::string& name, const char* type) {
        const fs::path sys = root() / "sys/class/tty" / name;
        fs::create_directories(sys / "device");
        std::ofstream(sys / "type") << type << "\n";
    }

private:
    testsupport::TempDir dir_;
    serial::testing::PtyPair pty_;
};

std::vector<std::string> Labels(const std::vector<PortEntry>& ports) {
    std::vector<std::string> labels;
    for (const PortEntry& p : ports)
        labels.push_back(p.Label());
    return labels;
}

TEST(PortList, ShowsTheDevicesThatExistUnderTheirNumbers) {
    FakeMachine machine;
    serial::testing::PtyPair set;
    auto store = os::RegistryStore::InMemory("");
    ASSERT_TRUE(store.SetValue(serial::kPortsKey, "COM5", os::RegValue::Text(set.SlavePath())));
    // A set port whose device is gone is not offered.
    ASSERT_TRUE(store.SetValue(serial::kPortsKey, "COM7", os::RegValue::Text(machine.Dev("ttyUSB9"))));

    EXPECT_EQ(Labels(ListPorts(store, machine.root())),
              (std::vector<std::string>{"COM1 (" + machine.Dev("ttyS0") + ")", "COM2 (" + machine.Dev("ttyUSB0") + ")",
                                        "COM3 (" + machine.Dev("ttyACM0") + ")", "COM5 (" + set.SlavePath() + ")"}));
    // What the port opens is the device listed beside the number.
    EXPECT_EQ(serial::StoredDevicePath(store, machine.root(), 2), machine.Dev("ttyUSB0"));
    EXPECT_EQ(serial::StoredDevicePath(store, machine.root(), 3), machine.Dev("ttyACM0"));
    EXPECT_EQ(serial::StoredDevicePath(store, machine.root(), 1), std::nullopt);
}

TEST(PortList, AnAdapterKeepsItsNumberWhileOthersComeAndGo) {
    FakeMachine machine;
    auto store = os::RegistryStore::InMemory("");
    ListPorts(store, machine.root());  // ttyUSB0 is COM2, ttyACM0 COM3

    // Unplugged, the adapter's number stays its own; a new adapter takes the
    // next free one.
    fs::remove(machine.root() / "dev/ttyUSB0");
    FakeMachine::Touch(machine.root() / "dev/ttyUSB1");
    auto ports = ListPorts(store, machine.root());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1].number, 3);
    EXPECT_EQ(ports[1].path, machine.Dev("ttyACM0"));
    EXPECT_EQ(ports[2].number, 4);
    EXPECT_EQ(ports[2].path, machine.Dev("ttyUSB1"));

    // Plugged in again it comes back under another node name: udev's name
    // for it finds its number.
    FakeMachine::Touch(machine.root() / "dev/ttyUSB3");
    fs::remove(machine.root() / "dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0");
    fs::create_symlink("../../ttyUSB3", machine.root() / "dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0");
    ports = ListPorts(store, machine.root());
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[1].number, 2);
    EXPECT_EQ(ports[1].path, machine.Dev("ttyUSB3"));

    EXPECT_EQ(ports[3].number, 4);
    EXPECT_EQ(ports[3].path, machine.Dev("ttyUSB1"));
}

TEST(PortList, ANumberTheUserSetWins) {
    FakeMachine machine;
    serial::testing::PtyPair set;
    auto store = os::RegistryStore::InMemory("");
    ListPorts(store, machine.root());  // ttyUSB0 is COM2
    ASSERT_TRUE(store.SetValue(serial::kPortsKey, "COM2", os::RegValue::Text(set.SlavePath())));
    ASSERT_TRUE(store.SetValue(serial::kPortsKey, "COM9", os::RegValue::Text(machine.Dev("ttyACM0"))));

    std::vector<std::pair<int, std::string>> seen;
    for (const PortEntry& p : ListPorts(store, machine.root()))
        seen.emplace_back(p.number, p.path);
    // The adapter whose number the user took moves to a free one; the device
    // the user set is listed once, under the number set.
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                        {1, machine.Dev("ttyS0")}, {2, set.SlavePath()}, {4, machine.Dev("ttyUSB0")}, {9, machine.Dev("ttyACM0")}}));
}

TEST(PortList, LabelsGiveBackTheirNumber) {
    const std::pair<const char*, int> cases[] = {
        {"COM3 (/dev/ttyUSB0)", 3}, {"COM12", 12}, {"com2 (/dev/pts/4)", 2}, {"IrDA", 0}, {"COMx (/dev/x)", 0}, {"", 0},
    };
    for (const auto& [label, number] : cases)
        EXPECT_EQ(serial::PortNumberOfLabel(label), number) << label;
}

}  // namespace
