/*
 * Checks the discovery, connection and server calls without a real radio. SimBackend takes the
 * place of the Bluetooth system once installed, and a simulated receiver answers at the far end of
 * a connection. Calls that wait are timed on a manual clock, set for the process or handed in
 * through a wait context, so waits can be measured exactly. Clock and error box are process-wide:
 * a test that replaces one has to put it back before its own objects go away.
 */
#include "lissomar/core/vori.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include "lissomar/core/strings.h"
#include "lissomar/testing/simreceiver.h"
#include "platform/bluetooth/testing/simbackend.h"
#include "platform/com/bstr.h"
#include "platform/os/clock.h"

namespace lissomar {
namespace {

using bluetooth::testing::SimBackend;

// Collects the error texts that would otherwise be shown to the user. The handler holds a pointer
// to this object, so the destructor must take it out again.
struct Boxes {
    Boxes() {
        SetErrorBox([this](void*, const std::string& text) { shown.push_back(text); });
    }
    ~Boxes() { SetErrorBox({}); }
    std::vector<std::string> shown;
};

TEST(VoriServiceString, NamesTheTableRows) {
    // The last two ids have no row in the table and give an empty name.
    struct Case {
        uint16_t shortId;
        const char* name;
    } cases[] = {{0x1000, "ServiceDiscoveryServerServiceClassID_UUID"},
                 {0x1101, "SerialPortServiceClass_UUID"},
                 {0x1106, "OBEXFileTransferServiceClass_UUID"},
                 {0x112B, "UDITAServiceClass_UUID"},
                 {0x112C, "AudioVideoServiceClass_UUID"},
                 {0x1200, "PnPInformationServiceClass_UUID"},
                 {0x1204, "GenericTelephonyServiceClass_UUID"},
                 {0x1003, ""},
                 {0x112D, ""}};
    for (const auto& c : cases) {
        char16_t out[200];
        // The filler shows that a closing zero is written even for an unknown service; without
        // one, FieldText would return the marks.
        std::fill(std::begin(out), std::end(out), u'#');
        GetServiceString(bluetooth::GuidFromShortUuid(c.shortId).data(), out);
        EXPECT_EQ(com::WideToUtf8(FieldText(out, 200)), c.name) << std::hex << c.shortId;
    }
}

TEST(VoriDiscovery, FillsTheRecordWithinItsBounds) {
    SimBackend backend;
    backend.Install();
    backend.SetAdapter({"/org/bluez/hci0", "pc", *bluetooth::Address::Parse("00:01:02:03:04:05")});
    // More devices than the record can hold: 150 are offered and the copy must stop at 100. The
    // first byte makes each address different.
    for (int i = 0; i < 150; ++i) {
        bluetooth::Device d;
        d.address.record = {static_cast<uint8_t>(i), 0, 0, 0, 0, 0x99};
        // The first name is longer than its field of 255 units and must be cut to 254 and a zero.
        // Only device 1 is paired and has services, one of them not a valid UUID.
        d.name = i == 0 ? std::string(300, 'n') : "HvK RX " + std::to_string(i);
        d.paired = i == 1;
        if (i == 1)
            d.uuids = {"00001101-0000-1000-8000-00805f9b34fb", "not-a-uuid"};
        backend.AddDevice(d);
    }
    auto record = std::make_unique<BtDiscoveryRecord>();
    // The record starts full of rubbish, so a field that reads as zero afterwards was really
    // cleared by the call.
    std::memset(record.get(), 0xEE, sizeof *record);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(DeviceDiscovery(nullptr, record.get(), 1), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "flags 1: no trace of the services pass";
    EXPECT_EQ(record->count, 100) << "the record holds 100 devices";
    EXPECT_EQ(bluetooth::Address::FromRecord(record->localAddress).Text(), "00:01:02:03:04:05");
    EXPECT_EQ(FieldText(record->devices[0].name, 255).size(), 254u);
    EXPECT_EQ(record->devices[1].serviceCount, 0) << "flags 1: devices only";
    EXPECT_EQ(record->reserved[0], 0);

    ::testing::internal::CaptureStdout();
    // Flags 0 adds the services pass. It prints the radio and the paired device, and leaves out
    // the other 149.
    ASSERT_EQ(DeviceDiscovery(nullptr, record.get(), 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Radio: pc\nDevice: HvK RX 1\n")
        << "the radio first, then each device it remembers";
    // Two UUIDs were offered; the malformed one is dropped and not counted.
    EXPECT_EQ(record->devices[1].serviceCount, 1);
    char16_t name[200];
    GetServiceString(record->devices[1].services[0], name);
    EXPECT_EQ(FieldText(name, 200), u"SerialPortServiceClass_UUID");

    backend.FailDiscovery(bluetooth::DiscoveryResult::Outcome::NoAdapter, "No Bluetooth adapter is present.");
    std::string reason;
    EXPECT_EQ(DeviceDiscovery(nullptr, record.get(), 1, &reason), 1);
    // The record still held 100 devices from the call before, so a failed discovery must clear the
    // count.
    EXPECT_EQ(record->count, 0);
    EXPECT_EQ(reason, "No Bluetooth adapter is present.");
}

// The summary names every device in full, addresses most significant byte
// first, and each service by its table name (empty when unknown).
TEST(VoriPrintDevices, WritesTheSummaryToStandardOutput) {
    auto record = std::make_unique<BtDiscoveryRecord>();
    // The zeroing matters for the names: the copy below writes no closing zero and relies on the
    // one already there. The long name of 254 letters leaves exactly one unit for it.
    std::memset(record.get(), 0, sizeof *record);
    const bluetooth::Address local = *bluetooth::Address::Parse("00:1A:7d:da:71:13");
    std::copy(local.record.begin(), local.record.end(), record->localAddress);
    const std::string longName(254, 'L');
    const char* names[] = {"HvK RX 7", longName.c_str()};
    const char* addresses[] = {"01:23:45:67:89:ab", "ff:00:10:20:30:40"};
    for (int i = 0; i < 2; ++i) {
        BtDeviceEntry& e = record->devices[i];
        const std::u16string wide = com::Utf8ToWide(names[i]);
        std::copy(wide.begin(), wide.end(), e.name);
        const bluetooth::Address a = *bluetooth::Address::Parse(addresses[i]);
        std::copy(a.record.begin(), a.record.end(), e.address);
    }
    // Each GUID goes into the next free slot while the count grows with it. The unknown id in the
    // middle keeps its number, so the summary shows "Service # 1:" with nothing after it.
    for (const uint16_t id : {uint16_t{0x1101}, uint16_t{0x1003}, uint16_t{0x1106}})
        std::memcpy(record->devices[0].services[record->devices[0].serviceCount++], bluetooth::GuidFromShortUuid(id).data(), 16);
    record->count = 2;

    ::testing::internal::CaptureStdout();
    PrintDevices(record.get());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The address is printed in lower case, though it was parsed from text with a capital A.
    EXPECT_EQ(printed,
              "\r\n\r\n***************\r\nPRINT SUMMARY\r\n***************\r\n\r\n"
              "Devices Found: 2\r\n"
              "Local BT Address: 00:1a:7d:da:71:13\r\n\r\n"
              "Device #0\r\nName: HvK RX 7\r\nAddress: 01:23:45:67:89:ab\r\n"
              "Service # 0: SerialPortServiceClass_UUID\r\n"
              "Service # 1: \r\n"
              "Service # 2: OBEXFileTransferServiceClass_UUID\r\n"
              "Device #1\r\nName: " +
                  longName + "\r\nAddress: ff:00:10:20:30:40\r\n");
}

// The device leaves the system's cache; only a removal that happened is
// followed by the one-second pause.
TEST(VoriRemoveDeviceFromCache, ForgetsTheDeviceThenPauses) {
    SimBackend backend;
    backend.Install();
    bluetooth::Device d;
    d.name = "HvK RX 1";
    d.address = *bluetooth::Address::Parse("00:11:22:33:44:55");
    backend.AddDevice(d);
    os::ManualClock clock;
    // The pause runs on the process clock, so with the manual one in place it can be measured to
    // the millisecond.
    os::Clock* before = os::SetClock(&clock);
    const auto start = clock.Monotonic();

    RemoveDeviceFromCache(d.address.record.data());
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::milliseconds(1000));
    std::string error;
    // The backend no longer finds the device, which proves that the first call really removed it.
    EXPECT_FALSE(backend.Forget(d.address, &error)) << "already removed";

    // Not known (any more): no pause.
    RemoveDeviceFromCache(d.address.record.data());
    // A null address is accepted and, like an unknown one, returns without a pause; the total
    // stays at 1000 ms.
    RemoveDeviceFromCache(nullptr);
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::milliseconds(1000));
    os::SetClock(before);
}

// The inquiry runs the caller's idle work between its slices (a window
// stays responsive) and ends at the caller's cancel, long before its 10 s.
TEST(VoriDiscovery, TheInquiryRunsTheCallersIdleWorkAndEndsAtItsCancel) {
    os::ManualClock clock;
    bluetooth::testing::SimBackend backend;
    backend.Install();
    backend.TakeInquiryTime(true);
    transport::WaitContext waits(&clock);
    int idles = 0;
    // Zero lets the inquiry go on; the fifth call returns the cancel code. The count of exactly 5
    // below shows that no idle work runs once the cancel is given.
    waits.SetIdle([&] { return ++idles == 5 ? transport::WaitContext::kCancelled : 0; });
    auto record = std::make_unique<BtDiscoveryRecord>();
    std::string reason;
    EXPECT_EQ(DeviceDiscovery(nullptr, record.get(), 1, &reason, &waits), 1);
    EXPECT_EQ(reason, "The Bluetooth discovery was cancelled.");
    EXPECT_EQ(idles, 5);
    // Measured from the clock's epoch, since this manual clock has just been made and starts near
    // it.
    EXPECT_LT(clock.Monotonic().time_since_epoch(), std::chrono::seconds(1));
}

TEST(VoriConnection, ConnectsByConnectOrderAndMovesBytes) {
    os::ManualClock clock;
    os::Clock* previous = os::SetClock(&clock);
    Boxes boxes;
    // The simulator's socket is what the backend hands out when the device is connected, so what
    // is written to the connection reaches the receiver and its answers come back.
    testing::SimHvReceiver sim({.socket = true});
    sim.AddCardFile("A.GPS", "abc");
    SimBackend backend;
    backend.Install();
    bluetooth::Device d;
    d.address = *bluetooth::Address::Parse("00:11:22:33:44:55");
    backend.AddDevice(d, [&] { return sim.SocketEnd(); });

    const uint8_t unknown[6] = {9, 9, 9, 9, 9, 9};
    // A failed connection gives -1, and the reason goes to the error box.
    EXPECT_EQ(ConnectToBluetoothDevice(nullptr, unknown), -1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Failed to connect to device: The connection to 09:09:09:09:09:09 failed (Host is down).\n");

    // The connect call takes the address most significant byte first, the reverse of a discovery
    // record. Passing bytes straight from a record would call 55:44:33:22:11:00.
    const uint8_t connect[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const int s = ConnectToBluetoothDevice(nullptr, connect);
    ASSERT_GE(s, 0);
    // From here on the clock waits for the receiver to fall silent before it moves, so a read
    // cannot run out of its second while an answer is still on its way.
    clock.SetSettle([&] { sim.WaitQuiet(); });

    char buffer[64];
    const auto start = clock.Monotonic();
    EXPECT_EQ(ReadFromBTClient(s, buffer, sizeof buffer), 0) << "nothing to read";
    // An empty read uses up its full second and returns 0, so 0 means that nothing came and not
    // that the connection is gone.
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::seconds(1));
    EXPECT_EQ(ReadFromBTClient(s, buffer, sizeof buffer), 0);
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::seconds(2)) << "each read waits its second again";

    EXPECT_EQ(WriteToBTClient(s, "log versiona\r\n", 14), 14);
    int got = ReadFromBTClient(s, buffer, sizeof buffer);
    EXPECT_GT(got, 0);
    // The buffer is not treated as zero-terminated, and the start of the answer is enough here:
    // what follows depends on how much one read delivers.
    EXPECT_EQ(std::string(buffer, 9), "#VERSIONA");
    EXPECT_EQ(CloseBTClient(s), 0);
    // The value -1 of a failed connect can be passed on to the three calls; each returns 0.
    EXPECT_EQ(CloseBTClient(-1), 0);
    EXPECT_EQ(WriteToBTClient(-1, "x", 1), 0);
    EXPECT_EQ(ReadFromBTClient(-1, buffer, 1), 0);
    os::SetClock(previous);
}

// The server waits for one client and receives once; what the client sends
// decides the result.
TEST(VoriServer, ReceivesOnceFromOneClient) {
    Boxes boxes;
    SimBackend backend;
    backend.Install();
    struct Case {
        // One receive takes at most 2000 bytes, so of 3000 sent the rest is left unread. A client
        // that closes without sending gives 0.
        size_t sent;
        bool close;
        int result;
    } cases[] = {{5, false, 5}, {3000, false, 2000}, {0, true, 0}};
    for (const auto& c : cases) {
        // The server call blocks until a client has come and sent or closed, so it runs on its own
        // thread while this one plays the client.
        auto server = std::async(std::launch::async, [] { return BluetoothServer(nullptr); });
        const int client = backend.ConnectToServer();  // waits until the server listens
        ASSERT_GE(client, 0);
        const std::string bytes(c.sent, 'x');
        if (c.sent > 0) {
            EXPECT_EQ(::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<long>(c.sent));
        }
        // With nothing sent, closing is what ends the server's wait. In the other cases the client
        // stays open until the result is in, which shows that the server returns on data alone.
        if (c.close)
            ::close(client);
        EXPECT_EQ(server.get(), c.result) << c.sent;
        if (!c.close)
            ::close(client);
        EXPECT_FALSE(backend.ServerListening()) << "the listener ends with the call";
    }
    const auto service = backend.LastService();
    ASSERT_TRUE(service);
    // The same id appears in the service table above as OBEXFileTransferServiceClass_UUID.
    EXPECT_EQ(service->serviceClass, 0x1106);
    EXPECT_EQ(service->name, "My Service");
    EXPECT_EQ(service->description, "My comment");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(VoriServer, EachFailedStepShowsItsBoxAndGivesOne) {
    using Step = bluetooth::ServerStep;
    // The detail is what the backend reports for the step; the box must show it behind that step's
    // own wording and with a line break at the end.
    struct Case {
        Step step;
        const char* detail;
        const char* box;
    } cases[] = {
        {Step::Socket, "Address family not supported by protocol",
         "Failed to get bluetooth socket! Address family not supported by protocol\n"},
        {Step::Bind, "Address already in use", "bind error: Address already in use\n"},
        {Step::Listen, "Operation not supported", "listen error: Operation not supported\n"},
        {Step::Name, "Bad file descriptor", "getsockname failed: Bad file descriptor\n"},
        {Step::Register, "The Bluetooth service cannot be reached (no bus).",
         "WSASetService error: The Bluetooth service cannot be reached (no bus).\n"},
    };
    SimBackend backend;
    backend.Install();
    for (const auto& c : cases) {
        // New for each case, so the list compared below can hold only this case's boxes.
        Boxes boxes;
        backend.FailServer(c.step, c.detail);
        EXPECT_EQ(BluetoothServer(nullptr), 1);
        // Comparing the whole list also shows that the call stops at the failed step and adds no
        // second box.
        EXPECT_EQ(boxes.shown, std::vector<std::string>{c.box});
    }
}

}  // namespace
}  // namespace lissomar
