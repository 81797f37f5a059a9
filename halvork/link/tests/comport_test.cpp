/*
 * Drives the port class against a pseudo-terminal and a simulated link instead of real hardware.
 * PtyPort opens the port on the slave side while the test writes to the master side, and
 * UpdateReadBuffer then moves the bytes into the port's own buffer, where Find, Read and Flush
 * work on them. The remaining tests cover binding the Bluetooth library, the waited read after a
 * Bluetooth write, and the port list. Message boxes are caught by Boxes, so their texts can be
 * compared.
 */
#include "halvork/link/comport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "halvork/link/tests/linkfixture.h"
#include "platform/serial/testing/pty.h"

namespace halvork {
namespace {

using testing::Boxes;
using testing::SimLink;

// A port open on a pty whose master the test writes to.
struct PtyPort {
    PtyPort() : port(waits) { EXPECT_TRUE(port.Open(pty.SlavePath(), 9600)); }
    void Arrive(std::string_view bytes) {
        // A failed ASSERT in a helper returns from the helper only; the calling test runs on.
        ASSERT_EQ(::write(pty.Master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        int got = 0;
        // One read may bring only part of the bytes, so this repeats until all have arrived. It
        // would not end if the buffer had no room for them, so callers must keep within its free
        // space.
        while (got < static_cast<int>(bytes.size()))
            got += port.UpdateReadBuffer();
    }
    std::string Held() const {
        return std::string(reinterpret_cast<const char*>(port.Buffer()), static_cast<size_t>(port.FillCount()));
    }
    // The order of these members matters: waits takes the clock's address and port is built from
    // waits, while the pty must exist before the constructor body opens its path. Port comes last
    // and is therefore destroyed first.
    os::ManualClock clock;
    transport::WaitContext waits{&clock};
    serial::testing::PtyPair pty;
    CComPort port;
};

TEST(HalvorkPortBuffer, FindAndReadKeepTheirBounds) {
    PtyPort p;
    p.Arrive("abcAB");
    struct Case {
        int start;
        const char* pattern;
        int found;
    } finds[] = {
        {0, "AB", 3},   // the last valid byte ends the match
        {0, "c", 2},    {3, "c", -1},  {4, "AB", -1},  // start + length beyond the data
        {0, "", -1},    {0, "abcABx", -1},
    };
    // Length comes from strlen, so the empty pattern is passed as length 0, which is expected to
    // find nothing rather than match at the start.
    for (const Case& c : finds)
        EXPECT_EQ(p.port.Find(c.start, c.pattern, static_cast<int>(std::strlen(c.pattern))), c.found)
            << c.start << " " << c.pattern;

    char out[16] = {};
    EXPECT_EQ(p.port.Read(out, 16, 6, false), 0);  // beyond the data
    // The arguments are target, count, start and remove: two bytes from index 1 of "abcAB" are
    // "bc". Without remove the buffer stays whole.
    EXPECT_EQ(p.port.Read(out, 2, 1, false), 2);
    EXPECT_EQ(std::string(out, 2), "bc");
    EXPECT_EQ(p.Held(), "abcAB");
    // Removing also drops what lies before the start.
    EXPECT_EQ(p.port.Read(out, 1, 2, true), 1);
    // Reading one byte at index 2 with remove drops indices 0 to 2: the unread "ab" as well as the
    // "c" that was copied.
    EXPECT_EQ(p.Held(), "AB");
    // The start at the fill count copies nothing; with remove it empties the buffer.
    EXPECT_EQ(p.port.Read(out, 4, 2, true), 0);
    EXPECT_EQ(p.port.FillCount(), 0);
}

TEST(HalvorkPortBuffer, AFullBufferTakesNothingMoreAndFlushEmptiesIt) {
    PtyPort p;
    const std::string block(1000, 'x');
    for (int i = 0; i < 10; ++i)
        p.Arrive(block);
    // Ten blocks of 1000 bytes fill the buffer exactly. This is an ASSERT because the next steps
    // mean nothing unless the buffer is full.
    ASSERT_EQ(p.port.FillCount(), kReadBufferSize);
    ASSERT_EQ(::write(p.pty.Master(), "y", 1), 1);
    EXPECT_EQ(p.port.UpdateReadBuffer(), 0);
    EXPECT_EQ(p.port.FillCount(), kReadBufferSize);
    p.port.Flush();
    EXPECT_EQ(p.port.FillCount(), 0);
    // Closing keeps the buffer; reading a closed port gives nothing.
    p.Arrive("z");
    p.port.Close();
    // The second Close checks that closing a closed port does no harm to the buffer.
    p.port.Close();
    EXPECT_EQ(p.port.FillCount(), 1);
    EXPECT_EQ(p.port.UpdateReadBuffer(), 0);
    EXPECT_EQ(p.port.Write("a", 1), 0);
}

TEST(HalvorkPortBinding, AMissingLibraryOrExportIsShownAndSerialStillWorks) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const auto empty = std::filesystem::temp_directory_path() / ("halvork-nolib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    struct Case {
        std::filesystem::path folder;
        const char* box;  // nullptr: bound without a box
    } cases[] = {
        {{}, nullptr},
        {empty, "Could not get load Lissomar.dll"},
        {std::filesystem::path(::program_invocation_name).parent_path() / "partial",
         "Could not get function 'VORI_ConnectToBluetoothDevice' from Lissomar.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        // Must exist before the port: binding happens in the port's constructor, and that is when
        // the box is shown.
        Boxes boxes;
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        serial::testing::PtyPair pty;
        CComPort port(waits, c.folder);
        EXPECT_EQ(port.BluetoothBound(), c.box == nullptr);
        if (c.box) {
            // An ASSERT, so that captions[0] and styles[0] are not read when no box was shown.
            ASSERT_EQ(boxes.shown, std::vector<std::string>{c.box});
            EXPECT_EQ(boxes.captions[0], "Error");
            EXPECT_EQ(boxes.styles[0], os::MB_ICONERROR);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        ASSERT_TRUE(port.Open(pty.SlavePath(), 9600));
        EXPECT_EQ(port.Write("ok\r\n", 4), 4);
        // Bluetooth without the library fails with the connection message, calling nothing.
        if (c.box) {
            EXPECT_FALSE(port.OpenBluetooth(testing::kAddress));
            EXPECT_EQ(boxes.shown.back(),
                      "Unable to connect to receiver. Please ensure that the Bluetooth dongle is plugged in and the "
                      "receiver is on.");
            // The port was open on the pty before this call; a failed Bluetooth open leaves it
            // closed.
            EXPECT_FALSE(port.IsOpen());
        }
    }
    std::filesystem::remove_all(empty);
}

TEST(HalvorkPortBluetooth, EachWriteEarnsOneWaitedReadAndTheAddressIsReversed) {
    SimLink link(0, true);
    Boxes boxes;
    CComPort port(link.waits);
    const uint8_t unknown[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(port.OpenBluetooth(unknown));
    EXPECT_FALSE(port.BluetoothMode());
    ASSERT_TRUE(port.OpenBluetooth(testing::kAddress)) << (boxes.shown.empty() ? "" : boxes.shown.back());
    EXPECT_TRUE(port.BluetoothMode());

    const std::string command = "log versionb\r\n";
    ASSERT_EQ(port.Write(command.data(), static_cast<int>(command.size())), static_cast<int>(command.size()));
    const auto before = link.Elapsed();
    EXPECT_GT(port.UpdateReadBuffer(), 0);
    // Measured on the link's own clock: the first read after a write lets at least 1500 ms pass
    // there.
    EXPECT_GE(link.Elapsed() - before, std::chrono::milliseconds(1500));
    const uint8_t sync[3] = {0xAA, 0x44, 0x12};
    EXPECT_EQ(port.Find(0, sync, 3), 0);
    // No write since: the next read neither waits nor finds anything.
    const auto after = link.Elapsed();
    EXPECT_EQ(port.UpdateReadBuffer(), 0);
    EXPECT_EQ(link.Elapsed(), after);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST(HalvorkPortList, AnIndexOutsideTheListFails) {
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    Boxes boxes;
    CComPort port(waits);
    // The count itself is the first index past the end, which makes it the closest wrong value to
    // try.
    const int count = port.GetPortCount();
    std::string name = "x";
    EXPECT_FALSE(port.GetComPortName(&name, count));
    // The name starts as "x" so that clearing it on failure can be seen.
    EXPECT_EQ(name, "");
    EXPECT_FALSE(port.GetComPortName(&name, -1));
    // A machine may have no ports at all, so the good case is tested only when there is one.
    if (count > 0) {
        ASSERT_TRUE(port.GetComPortName(&name, 0));
        EXPECT_EQ(name.rfind("COM", 0), 0u);
    }
}

}  // namespace
}  // namespace halvork
