/*
 * Exercises the link library through its public calls, with a SimBackend beneath it and the test
 * acting as the far device. The fixture starts the library over a fresh backend for each of its
 * tests and stops it afterwards; a test opens links, fetches the SimPeer by connection number, and
 * sends, takes, closes or breaks through it. Two further tests drive starting and stopping
 * themselves and so do without the fixture. Where the order between threads matters, a test waits
 * on the peer's state rather than for a set time.
 */
#include "platform/irda/irda.h"

#include <dirent.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/irda/backend.h"
#include "platform/irda/testing/simbackend.h"

namespace irda {
namespace {

using testing::SimBackend;

// Linux lists one entry per thread of the process in this folder; the names starting with a dot
// are the folder's own.
int ThreadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (auto* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

class Irda : public ::testing::Test {
protected:
    void SetUp() override {
        sim_ = std::make_shared<SimBackend>();
        // The backend goes in first, because IrdaLibInit starts the one installed at that moment.
        SetIrdaBackend(sim_);
        ASSERT_EQ(IrdaLibInit(), kIrdaOk);
    }
    void TearDown() override {
        // The result is not checked, since a test may have stopped the library already.
        IrdaLibTerm();
        SetIrdaBackend(nullptr);
    }
    // Device i gets i + 1 as its first address byte, which is how Record picks one. A second call
    // numbers from 1 again.
    void AddDevices(int n) {
        for (int i = 0; i < n; ++i)
            sim_->AddDevice({{static_cast<uint8_t>(i + 1), 0, 0, 0xA0}, "Device " + std::to_string(i), {"GPS RECEIVER"}});
    }
    static IrdaDeviceRecord Record(uint8_t address, const char* service = "GPS RECEIVER", int32_t timeout = 3000) {
        IrdaDeviceRecord r;
        r.address[0] = address;
        r.address[3] = 0xA0;
        // strncpy fills the rest of the field with zeros, which gives the zero-padded name the
        // record asks for.
        std::strncpy(r.serviceName, service, sizeof r.serviceName);
        r.callerValue1 = 5000;
        r.readTimeout = timeout;
        r.callerValue2 = 3000;
        return r;
    }
    IrdaHandle Open(int32_t timeout = 3000) {
        IrdaHandle h = nullptr;
        EXPECT_EQ(IrdaPortOpen(&h, Record(1, "GPS RECEIVER", timeout)), kIrdaOk);
        return h;
    }

    std::shared_ptr<SimBackend> sim_;
};

TEST_F(Irda, DiscoveryPagesThroughTheDevicesInRange) {
    IrdaDeviceEntry entries[20];
    uint32_t count = 5;
    ASSERT_EQ(IrdaEnumDevices(0, &count, entries), kIrdaOk);
    EXPECT_EQ(count, 0u);  // none in range

    AddDevices(7);
    // With seven devices, asking for 5 from index 5 gives the two left, 5 and 6. Starting at 7,
    // just past the end, succeeds with a count of 0.
    struct Case {
        uint32_t first, asked, got;
    } cases[] = {{0, 5, 5}, {5, 5, 2}, {7, 5, 0}, {0, 20, 7}, {6, 0, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.first);
        count = c.asked;
        ASSERT_EQ(IrdaEnumDevices(c.first, &count, entries), kIrdaOk);
        ASSERT_EQ(count, c.got);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(entries[i].address[0], c.first + i + 1);
            EXPECT_EQ(std::string(entries[i].name), "Device " + std::to_string(c.first + i));
        }
    }
    // The list holds 20 devices at most.
    AddDevices(30);
    // Now 37 devices are in range but only 20 are listed, so index 19 is the last and one entry
    // comes back.
    count = 20;
    ASSERT_EQ(IrdaEnumDevices(19, &count, entries), kIrdaOk);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(sim_->OpenSockets(), 0);  // discovery closes its socket
}

TEST_F(Irda, ALinkMovesBytesBothWaysAndQueuesAtMost4096) {
    AddDevices(1);
    IrdaHandle h = Open();
    ASSERT_NE(h, nullptr);
    auto peer = sim_->Peer(0);
    ASSERT_TRUE(peer);

    peer->Send("hello");
    std::string got;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        ASSERT_EQ(IrdaPortReadByte(h, &b), kIrdaOk);
        got += static_cast<char>(b);
    }
    EXPECT_EQ(got, "hello");

    std::string block;
    // The period of 251 shares no factor with 4096, so bytes shifted by a power of two would not
    // match the expected block.
    for (int i = 0; i < 5000; ++i) block += static_cast<char>(i % 251);
    // An empty buffer takes 4096 of the 5000 bytes, and the 904 left over are the result.
    EXPECT_EQ(IrdaPortWrite(h, reinterpret_cast<const uint8_t*>(block.data()), 5000), 904);
    EXPECT_EQ(peer->Take(4096), block.substr(0, 4096));
    EXPECT_EQ(IrdaPortWrite(h, reinterpret_cast<const uint8_t*>(block.data()), 0), 0);
    EXPECT_EQ(IrdaPortWrite(h, reinterpret_cast<const uint8_t*>(block.data()), -1), kIrdaBadLength);

    IrdaDeviceRecord back;
    ASSERT_EQ(IrdaPortGetDevice(h, &back), kIrdaOk);
    EXPECT_EQ(std::string(back.serviceName), "GPS RECEIVER");
    EXPECT_EQ(back.callerValue1, 5000);
    EXPECT_EQ(back.callerValue2, 3000);
    EXPECT_EQ(IrdaPortGetDevice(h, nullptr), kIrdaFailed);
}

TEST_F(Irda, ReadTimesOutAndFlushDropsWhatCameAndTheReceiveUnderWay) {
    AddDevices(2);
    // This link is the first connection made, so the one opened below has peer number 1.
    IrdaHandle quick = nullptr;
    ASSERT_EQ(IrdaPortOpen(&quick, Record(2, "GPS RECEIVER", 30)), kIrdaOk);
    uint8_t b;
    EXPECT_EQ(IrdaPortReadByte(quick, &b), kIrdaTimeout);

    IrdaHandle h = Open();
    auto peer = sim_->Peer(1);
    peer->Send("old");
    ASSERT_EQ(IrdaPortReadByte(h, &b), kIrdaOk);
    // Waits until the receive thread has taken "old" and sits in a new receive, so that the flush
    // meets one under way.
    peer->AwaitBlockedReceive();
    ASSERT_EQ(IrdaPortFlushRx(h), kIrdaOk);
    peer->Send("N");  // lands in the receive that was under way at the flush
    // Without this wait "N" and "M" could arrive in a single receive, and the flush would drop
    // both.
    peer->AwaitBlockedReceive();
    peer->Send("M");
    ASSERT_EQ(IrdaPortReadByte(h, &b), kIrdaOk);
    EXPECT_EQ(b, 'M');
}

TEST_F(Irda, APeerThatClosesEndsTheLinkWithAFailure) {
    AddDevices(1);
    const int before = ThreadCount();
    // With a time-out of 60 seconds, the failure expected below has to come from the close and not
    // from the wait running out.
    IrdaHandle h = Open(60'000);
    EXPECT_EQ(ThreadCount(), before + 2);
    auto peer = sim_->Peer(0);
    peer->Send("x");
    uint8_t b;
    ASSERT_EQ(IrdaPortReadByte(h, &b), kIrdaOk);
    peer->Close();
    // A reader waiting for more learns of the close at once, not after its time-out.
    EXPECT_EQ(IrdaPortReadByte(h, &b), kIrdaNotConnected);
    EXPECT_EQ(IrdaPortWrite(h, &b, 1), kIrdaNotConnected);
    EXPECT_EQ(IrdaPortClose(h), kIrdaOk);
    // Both of the link's threads must have ended by the time IrdaPortClose returns.
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_EQ(IrdaPortClose(h), kIrdaUnknownHandle);
}

TEST_F(Irda, SocketErrorsMapToPortCodesAndUnknownOnesAreFailures) {
    AddDevices(1);
    struct Case {
        int error;
        int32_t code;
    } cases[] = {
        {kWsaEconnaborted, kIrdaNetDown}, {kWsaEnetdown, kIrdaNetDown},  {kWsaEconnreset, kIrdaFailed},
        {kWsaEmsgsize, kIrdaMessageSize}, {kWsaEnotconn, kIrdaNotConnected}, {kWsaNotInitialised, kIrdaNotInitialised},
        {10060, kIrdaFailed},  // a time-out the table does not name is no healthy link
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].error);
        IrdaHandle h = Open(60'000);
        // Peers are numbered over the backend's whole life and stay listed after a close, so round
        // i finds its own at index i although each link is closed before the next opens.
        sim_->Peer(i)->Break(cases[i].error);
        uint8_t b;
        EXPECT_EQ(IrdaPortReadByte(h, &b), cases[i].code);
        EXPECT_EQ(IrdaPortFlushRx(h), cases[i].code);  // every call says so until the close
        EXPECT_EQ(IrdaPortClose(h), kIrdaOk);
    }
}

TEST_F(Irda, OpenCloseAndLookupCodes) {
    AddDevices(3);
    IrdaHandle a = nullptr, b = nullptr, c = nullptr;
    EXPECT_EQ(IrdaPortOpen(&a, Record(9)), kIrdaConnectFailed);  // no such device
    EXPECT_EQ(IrdaPortOpen(&a, Record(1, "OTHER")), kIrdaConnectFailed);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(IrdaPortOpen(&a, Record(1)), kIrdaOk);
    ASSERT_EQ(IrdaPortOpen(&b, Record(2)), kIrdaOk);
    // Device 3 is in range, but two links are already open and a third is refused.
    EXPECT_EQ(IrdaPortOpen(&c, Record(3)), kIrdaFailed);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(IrdaPortHandleAt(0), a);
    EXPECT_EQ(IrdaPortHandleAt(1), b);
    // An index past the slots gives null, whereas a free slot gives kIrdaEmptySlot, as the check
    // after IrdaPortCloseAll shows.
    EXPECT_EQ(IrdaPortHandleAt(2), nullptr);
    EXPECT_EQ(IrdaPortCloseAll(), kIrdaOk);
    EXPECT_EQ(IrdaPortHandleAt(0), kIrdaEmptySlot);
    EXPECT_EQ(sim_->OpenSockets(), 0);
    IrdaLibTerm();
    uint8_t byte;
    // After the stop, the library's state is reported ahead of the fact that this handle was
    // closed.
    EXPECT_EQ(IrdaPortReadByte(a, &byte), kIrdaNotInitialised);
    EXPECT_EQ(IrdaPortOpen(&a, Record(1)), kIrdaNotInitialised);
}

TEST(IrdaStart, WithoutInfraredSocketsTheLinkDoesNotStart) {
    SetIrdaBackend(nullptr);
    EXPECT_EQ(IrdaLibInit(), kIrdaNetDown);
    auto sim = std::make_shared<SimBackend>();
    SetIrdaBackend(sim);
    // Startup errors have a mapping of their own: the unnamed 10047 becomes kIrdaDiscoveryFailed,
    // while an unnamed error on an open link becomes kIrdaFailed.
    struct Case {
        int error;
        int32_t code;
    } cases[] = {{kWsaSysNotReady, kIrdaNetDown}, {kWsaVerNotSupported, kIrdaVersion},
                 {kWsaEinval, kIrdaBadArgument}, {10047, kIrdaDiscoveryFailed}};
    for (auto c : cases) {
        sim->FailStartup(c.error);
        EXPECT_EQ(IrdaLibInit(), c.code);
    }
    sim->FailStartup(0);
    EXPECT_EQ(IrdaLibInit(), kIrdaOk);
    // Starting twice is allowed, and the second call also answers kIrdaOk.
    EXPECT_EQ(IrdaLibInit(), kIrdaOk);
    EXPECT_EQ(IrdaLibTerm(), kIrdaOk);
    SetIrdaBackend(nullptr);
}

// A discovery on another thread while the library stops and starts again
// finds the backend started or none, never one half taken away.
TEST(IrdaStart, DiscoveryWhileTheLibraryStopsSeesItStartedOrStopped) {
    auto sim = std::make_shared<SimBackend>();
    sim->AddDevice({{1, 0, 0, 0xA0}, "Device", {"GPS RECEIVER"}});
    SetIrdaBackend(sim);
    std::atomic<bool> stop{false};
    // The loop below goes on until listed and stopped are both above zero, so the test cannot pass
    // without having met both states. Any third outcome is counted in other.
    std::atomic<int> listed{0}, stopped{0}, other{0};
    std::thread discovery([&] {
        while (!stop) {
            IrdaDeviceEntry entries[kIrdaMaxDevices];
            uint32_t count = kIrdaMaxDevices;
            const int32_t code = IrdaEnumDevices(0, &count, entries);
            ++(code == kIrdaOk ? listed : code == kIrdaNotInitialised ? stopped : other);
        }
    });
    // Enough rounds that a gap between the look at the state and the use of
    // the backend is met many times over.
    for (int i = 0; i < 300'000 || listed == 0 || stopped == 0; ++i) {
        ASSERT_EQ(IrdaLibInit(), kIrdaOk);
        ASSERT_EQ(IrdaLibTerm(), kIrdaOk);
    }
    stop = true;
    discovery.join();
    EXPECT_EQ(other, 0);
    SetIrdaBackend(nullptr);
}

}  // namespace
}  // namespace irda
