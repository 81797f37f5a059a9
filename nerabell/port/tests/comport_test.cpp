/*
 * Drives the serial port layer through its public calls while the test plays the device at the
 * master end of a pseudo-terminal: what it feeds there the port receives, and what the port sends
 * it takes back. An open port runs two threads, one filling a receive ring and one emptying a send
 * ring, and each ring holds 4095 bytes. Tests that need a full or untouched ring hold the writer,
 * or drop a faked CTS, before they queue anything. Tests that race with the threads use bounded
 * waits, so a fault shows as a failed comparison.
 */
#include "nerabell/port/comport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "nerabell/port/tests/ptyports.h"
#include "platform/serial/port.h"
#include "platform/serial/testing/fakelines.h"

namespace nerabell::port {
namespace {

using Layer = testing::PtyPorts;

// Linux lists each thread of the process as a directory under /proc/self/task; names with a
// leading dot are the directory's own entries. Gives 0 if the directory cannot be opened.
int ThreadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (auto* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

// The thread count once it is `n` (bounded): a joined thread is still
// listed in /proc for a moment after the join.
int ThreadCountOnceAt(int n) {
    // At most 5000 sleeps of 1 ms, so a thread that stays alive delays the test by some seconds
    // instead of hanging it.
    for (int i = 0; i < 5000 && ThreadCount() != n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Counted afresh, so that after a time-out the caller compares, and prints, the real number.
    return ThreadCount();
}

// Bytes the port has sent that the master end could read now, without taking them. A failed ioctl
// counts as none.
int MasterQueued(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// The speed differs from the 9600 default on purpose: a test can then tell settings that were kept
// from settings that fell back.
ComPortConfig Config(int com, int32_t readTimeout = 2000) {
    ComPortConfig c;
    c.portNumber = com;
    c.baud = 115200;
    c.readTimeout = readTimeout;
    return c;
}

// Waits until the port has `n` received bytes queued.
void AwaitRx(ComPortHandle h, int n) {
    // Gives up silently after 1000 waits; the caller's next assertion on the count or the bytes is
    // what reports a shortfall.
    for (int i = 0; i < 1000 && ComPortRxCount(h) < n; ++i)
        ComPortAwaitData(h, 10);
}

TEST_F(Layer, ZeroConfigOpensAt9600EightNoneOneAndMovesBytesBothWays) {
    ComPortHandle h = nullptr;
    // Only the port number is set, so everything read back below is a default filled in by the
    // open.
    ComPortConfig zero;
    zero.portNumber = kFirstCom;
    ASSERT_EQ(ComPortOpen(&h, zero), kComOk);
    ComPortConfig back;
    ASSERT_EQ(ComPortGetConfig(h, &back), kComOk);
    EXPECT_EQ(back.baud, 9600);
    EXPECT_EQ(back.dataBits, 8);
    EXPECT_EQ(back.parity, kComParityNone);
    EXPECT_EQ(back.stopBits, kComStopOne);
    EXPECT_EQ(back.receiveBufferSize, 4096);
    // Asks the terminal rather than the layer's own record, which shows that the default speed
    // really reached the line.
    EXPECT_EQ(serial::SpeedOf(Master()), 9600u);

    for (char c : std::string("hello"))
        ASSERT_EQ(ComPortWriteByte(h, static_cast<uint8_t>(c)), kComOk);
    EXPECT_EQ(Take(5), "hello");

    // More than the ring holds, so that both indexes wrap.
    std::string in;
    // Only the low eight bits are kept: i = 37 gives 259, stored as 3. The step of 7 runs through
    // all 256 byte values before it repeats.
    for (int i = 0; i < 6000; ++i) in += static_cast<char>(i * 7);
    // Brings in the 2000 read time-out, so that if bytes go missing the loop below ends with
    // kComTimeout and the comparison fails.
    ASSERT_EQ(ComPortSetConfig(h, Config(kFirstCom)), kComOk);
    // Feeds from a second thread because 6000 bytes do not fit in a ring of 4095; the reads have
    // to make room meanwhile.
    std::thread feeder([&] { Feed(in); });
    std::string got;
    uint8_t b;
    while (got.size() < in.size() && ComPortReadByte(h, &b) == kComOk) got += static_cast<char>(b);
    feeder.join();
    EXPECT_EQ(got, in);
    EXPECT_EQ(ComPortClose(h), kComOk);
}

TEST_F(Layer, ThirdOpenIsRefusedAndLeavesTheOthersWorking) {
    // `c` starts as a non-null value so that the check after the refused open proves the handle
    // was cleared, not just left alone.
    ComPortHandle a = nullptr, b = nullptr, c = reinterpret_cast<ComPortHandle>(1);
    ASSERT_EQ(ComPortOpen(&a, Config(kFirstCom)), kComOk);
    ASSERT_EQ(ComPortOpen(&b, Config(kFirstCom + 1)), kComOk);
    // There are two slots, both taken by now, and the refusal has its own code, distinct from a
    // device that cannot be opened.
    EXPECT_EQ(ComPortOpen(&c, Config(kFirstCom + 2)), kComNoSlot);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(ComPortHandleAt(0), a);
    EXPECT_EQ(ComPortHandleAt(1), b);
    EXPECT_EQ(ComPortHandleAt(2), nullptr);
    ASSERT_EQ(ComPortWriteByte(b, 'x'), kComOk);
    // The second argument picks the terminal: 1 is the one behind `b`. Traffic on both ports shows
    // that the refused open disturbed neither.
    EXPECT_EQ(Take(1, 1), "x");
    Feed("y", 0);
    uint8_t got = 0;
    EXPECT_EQ(ComPortReadByte(a, &got), kComOk);
    EXPECT_EQ(got, 'y');
    EXPECT_EQ(ComPortClose(a), kComOk);
    // A free slot answers with kComEmptySlot, whereas index 2, past the last slot, answered with a
    // null pointer. Code that walks the slots has to tell these apart.
    EXPECT_EQ(ComPortHandleAt(0), kComEmptySlot);
}

TEST_F(Layer, ClosedHandlesAndAStoppedLayerGiveTheirCodes) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    ASSERT_EQ(ComPortClose(h), kComOk);
    uint8_t b;
    int32_t free = 0;
    // The old handle value is used after its close: each call has to recognise it as stale and
    // return a code instead of working on the slot.
    EXPECT_EQ(ComPortReadByte(h, &b), kComUnknownHandle);
    EXPECT_EQ(ComPortWriteByte(h, 1), kComUnknownHandle);
    EXPECT_EQ(ComPortRxCount(h), kComUnknownHandle);
    EXPECT_EQ(ComPortTxFree(&free, h), kComUnknownHandle);
    EXPECT_EQ(ComPortClose(h), kComUnknownHandle);
    EXPECT_EQ(ComPortClose(nullptr), kComUnknownHandle);
    ComPortLibTerm();
    // Once the layer is stopped, that state is reported ahead of the stale handle, which gave
    // kComUnknownHandle just before.
    EXPECT_EQ(ComPortReadByte(h, &b), kComNotInitialised);
    EXPECT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComNotInitialised);
    // Port 99 does not exist, yet the stopped layer is reported first; the same request gives
    // kComCannotOpen after the restart below.
    EXPECT_EQ(ComPortOpen(&h, Config(99)), kComNotInitialised);
    ComPortLibInit();
    EXPECT_EQ(ComPortOpen(&h, Config(99)), kComCannotOpen);  // no such device
}

TEST_F(Layer, RefusedSettingsLeaveThePortAsItWasAndTheCodeToReadBack) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    // Each row spoils one field and keeps the others valid, so the code can only come from that
    // field. A bad number of data bits shares kComBadBaud with a bad speed.
    struct Case {
        const char* what;
        int32_t baud;
        uint8_t dataBits, parity, stopBits;
        int32_t code;
    } cases[] = {
        {"negative baud", -5, 8, 1, 1, kComBadBaud},
        {"4 data bits", 9600, 4, 1, 1, kComBadBaud},
        {"9 data bits", 9600, 9, 1, 1, kComBadBaud},
        {"parity 6", 9600, 8, 6, 1, kComBadParity},
        {"1.5 stop bits", 9600, 8, 1, kComStopOneHalf, kComBadStopBits},
        {"stop code 4", 9600, 8, 1, 4, kComBadStopBits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComPortConfig cfg = Config(kFirstCom);
        cfg.baud = c.baud;
        cfg.dataBits = c.dataBits;
        cfg.parity = c.parity;
        cfg.stopBits = c.stopBits;
        EXPECT_EQ(ComPortSetConfig(h, cfg), c.code);
        ComPortConfig back;
        ASSERT_EQ(ComPortGetConfig(h, &back), kComOk);
        EXPECT_EQ(back.lastError, c.code);
        // Most rows ask for a valid 9600 next to the bad field. Reading back 115200 shows that a
        // refused request is not applied in part.
        EXPECT_EQ(back.baud, 115200);
        EXPECT_EQ(back.dataBits, 8);
    }
    // Any speed is programmable here, among them those without a constant.
    for (int32_t baud : {28800, 230400, 14400}) {
        ComPortConfig cfg = Config(kFirstCom);
        cfg.baud = baud;
        cfg.parity = kComParityMark;
        cfg.stopBits = kComStopTwo;
        ASSERT_EQ(ComPortSetConfig(h, cfg), kComOk) << baud;
        ComPortConfig back;
        ASSERT_EQ(ComPortGetConfig(h, &back), kComOk);
        EXPECT_EQ(back.baud, baud);
        EXPECT_EQ(back.parity, kComParityMark);
        EXPECT_EQ(back.stopBits, kComStopTwo);
    }
}

TEST_F(Layer, AReadWithNothingReceivedTimesOutAndPeekDoesNotWait) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom, 30)), kComOk);
    uint8_t b;
    // An empty ring gives a peek the same code as an expired read, so kComTimeout does not by
    // itself mean that time has passed.
    EXPECT_EQ(ComPortPeekByte(h, &b), kComTimeout);
    EXPECT_EQ(ComPortReadByte(h, &b), kComTimeout);
    Feed("Q");
    AwaitRx(h, 1);
    EXPECT_EQ(ComPortPeekByte(h, &b), kComOk);
    EXPECT_EQ(b, 'Q');
    // The peek left the byte in the ring; a read would have brought the count to 0.
    EXPECT_EQ(ComPortRxCount(h), 1);
}

TEST_F(Layer, FlushedReceiveRingCountsAsEmpty) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom, 30)), kComOk);
    Feed("abcdef");
    AwaitRx(h, 6);
    int32_t free = 0;
    ASSERT_EQ(ComPortRxFree(&free, h), kComOk);
    // The 4096-byte ring holds at most 4095, so six queued bytes leave 4089 free.
    EXPECT_EQ(free, 4095 - 6);
    ASSERT_EQ(ComPortFlushRx(h), kComOk);
    uint8_t b;
    EXPECT_EQ(ComPortRxCount(h), 0);
    EXPECT_EQ(ComPortPeekByte(h, &b), kComTimeout);
    ASSERT_EQ(ComPortRxFree(&free, h), kComOk);
    EXPECT_EQ(free, 4095);
    // What comes after the flush is received normally.
    Feed("Z");
    // The read thread moves bytes on its own schedule, so the test waits until the byte is in the
    // ring.
    AwaitRx(h, 1);
    ASSERT_EQ(ComPortReadByte(h, &b), kComOk);
    EXPECT_EQ(b, 'Z');
}

TEST_F(Layer, AHeldWriterFillsTheSendRingAt4095Bytes) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    // Without this the writer thread would empty the ring while the loop fills it, and the full
    // state would not be reached reliably.
    ComPortSuspendWriter(h);
    for (int i = 0; i < 4095; ++i)
        ASSERT_EQ(ComPortWriteByte(h, static_cast<uint8_t>(i)), kComOk) << i;
    // A byte write does not wait for room: on a full ring it returns at once and the byte is not
    // queued.
    EXPECT_EQ(ComPortWriteByte(h, 0), kComSendFull);
    int32_t free = -1;
    ASSERT_EQ(ComPortTxFree(&free, h), kComOk);
    EXPECT_EQ(free, 0);
    // A drain cannot finish while the writer is held; it gives up, bounded.
    EXPECT_EQ(ComPortDrain(h), kComTimeout);
    ComPortResumeWriter(h);
    EXPECT_EQ(ComPortDrain(h), kComOk);
    // The drain succeeded before anyone read, so the terminal is holding all 4095 bytes at this
    // point.
    std::string sent = Take(4095);
    ASSERT_EQ(sent.size(), 4095u);
    for (int i = 0; i < 4095; ++i)
        ASSERT_EQ(static_cast<uint8_t>(sent[static_cast<size_t>(i)]), static_cast<uint8_t>(i));
}

TEST_F(Layer, BlocksLargerThanTheRingsArriveIntactBothWays) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    std::string out;
    // The product wraps modulo 2^32 and its bits 13 to 20 become the byte; i = 1 gives 0xBB. Bytes
    // 4096 apart differ by 216 or 217 modulo 256, so data displaced by a whole ring cannot pass as
    // correct.
    for (int i = 0; i < 1 << 20; ++i) out += static_cast<char>((i * 2654435761u) >> 13);
    std::string seen;
    // Reads in parallel, since the ring and the terminal together hold only a small part of the
    // megabyte and the writes would otherwise stall.
    std::thread reader([&] { seen = Take(out.size()); });
    const auto* p = reinterpret_cast<const uint8_t*>(out.data());
    size_t done = 0;
    while (done < out.size()) {
        // Offers up to 16384 bytes, four times the ring, and goes on from the count accepted,
        // which may be smaller or zero.
        int32_t n = ComPortWriteSome(h, p + done, static_cast<int32_t>(std::min<size_t>(out.size() - done, 16384)));
        ASSERT_GE(n, 0);
        done += static_cast<size_t>(n);
        if (n == 0) ComPortAwaitRoom(h, 100);
    }
    reader.join();
    // Compares with EXPECT_TRUE so that a failure prints the size received and not two megabytes
    // of data.
    EXPECT_TRUE(seen == out) << seen.size();
}

// A caller that waits for many bytes is woken once the line falls quiet
// with fewer; a stream many rings long arrives whole and in order, across
// every wrap of the ring.
TEST_F(Layer, AWaitForManyBytesTakesWhatCameOnceTheLineIsQuietAndStreamsArriveWhole) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    // With a zero time-out and nothing received the wait returns at once.
    EXPECT_EQ(ComPortAwaitData(h, 0, 2048), kComTimeout);
    Feed("ten bytes!");
    // Asks for 2048 bytes though only ten will come; kComOk shows that the quiet line ended the
    // wait, not the 20000 time-out.
    ASSERT_EQ(ComPortAwaitData(h, 20000, 2048), kComOk);
    // The wait may end with part of the text queued, while the read below expects all ten bytes in
    // one call.
    AwaitRx(h, 10);
    uint8_t got[4096];
    ASSERT_EQ(ComPortReadSome(h, got, sizeof got), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 10), "ten bytes!");

    std::string in;
    for (int i = 0; i < 1 << 20; ++i) in += static_cast<char>((i * 2654435761u) >> 11);
    std::thread device([&] {
        for (size_t done = 0; done < in.size();) {
            // Pieces of 3001 bytes do not divide the ring evenly, so the wraps fall at changing
            // places within a piece.
            ssize_t n = ::write(Master(), in.data() + done, std::min<size_t>(in.size() - done, 3001));
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else {
                pollfd room{Master(), POLLOUT, 0};  // the port has not read enough yet
                ::poll(&room, 1, 100);
            }
        }
    });
    std::string seen;
    while (seen.size() < in.size()) {
        int32_t n = ComPortReadSome(h, got, sizeof got);
        ASSERT_GE(n, 0);
        seen.append(reinterpret_cast<char*>(got), static_cast<size_t>(n));
        // Waits only when the ring was empty. A time-out leaves the loop, so lost bytes do not
        // keep it running.
        if (n == 0 && ComPortAwaitData(h, 20000, 2048) != kComOk) break;
    }
    device.join();
    EXPECT_TRUE(seen == in) << seen.size();
}

TEST_F(Layer, AWaitForRoomWantsNoMoreThanTheRingCanHold) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    ComPortSuspendWriter(h);
    const std::string bytes(4000, 'r');
    ASSERT_EQ(ComPortWriteSome(h, reinterpret_cast<const uint8_t*>(bytes.data()), 4000), 4000);
    // 95 bytes free: not the 2048 asked for.
    EXPECT_EQ(ComPortAwaitRoom(h, 0, 2048), kComTimeout);
    ComPortResumeWriter(h);
    EXPECT_EQ(Take(4000), bytes);
    // The peer can have the bytes a moment before the writer thread frees their room, so the drain
    // must come before the ring is expected to be empty.
    ASSERT_EQ(ComPortDrain(h), kComOk);
    // More than the ring holds means all of it.
    EXPECT_EQ(ComPortAwaitRoom(h, 0, 1 << 20), kComOk);
    int32_t free = 0;
    ASSERT_EQ(ComPortTxFree(&free, h), kComOk);
    EXPECT_EQ(free, 4095);
}

// With nothing queued a write goes straight to the device and a wait for
// room waits for the device; once bytes are queued, none passes them.
TEST_F(Layer, DirectWritesWaitForTheDeviceAndNeverPassQueuedBytes) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    const std::string chunk(4096, 'd');
    std::string sent;
    // Writes until the device takes no more and records just the part accepted. The chunk is one
    // repeated letter, so its first `n` bytes stand for whatever was taken.
    auto fill = [&] {
        for (int32_t n; (n = ComPortWriteDirect(h, bytes(chunk), 4096)) > 0;)
            sent.append(chunk, 0, static_cast<size_t>(n));
    };
    // The terminal hands bytes on to the other side's queue in a worker of
    // its own, which makes room after a write found none; once that queue
    // is full (4095 bytes) no room comes until the other side reads.
    fill();
    for (int i = 0; i < 5000 && MasterQueued(Master()) < 4095; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fill();
    }
    ASSERT_GE(MasterQueued(Master()), 4095);
    // The other side's queue is full now, so this last round fills what room the terminal itself
    // still has.
    fill();
    ASSERT_FALSE(sent.empty());
    int32_t free = 0;
    ASSERT_EQ(ComPortTxFree(&free, h), kComOk);
    EXPECT_EQ(free, 4095) << "nothing queued";
    // The send ring is entirely free here, yet the wait fails: with nothing queued, room means
    // that the device can accept bytes.
    EXPECT_EQ(ComPortAwaitRoom(h, 0), kComTimeout) << "the device takes nothing more";
    const std::string queued = "queued", late = "late";
    ASSERT_EQ(ComPortWriteSome(h, bytes(queued), 6), 6);
    // Refused although the ring has plenty of room: going straight to the device would put "late"
    // ahead of "queued".
    EXPECT_EQ(ComPortWriteDirect(h, bytes(late), 4), kComSendFull);
    ASSERT_EQ(ComPortWriteSome(h, bytes(late), 4), 4);
    // The 10 extra bytes are the 6 of "queued" and the 4 of "late", which must follow all the
    // direct ones.
    EXPECT_EQ(Take(sent.size() + 10), sent + queued + late);
    ASSERT_EQ(ComPortDrain(h), kComOk);
    EXPECT_EQ(ComPortAwaitRoom(h, 0), kComOk);
    EXPECT_EQ(ComPortWriteDirect(h, bytes(late), 4), 4);
    EXPECT_EQ(Take(4), late);
}

// A caller that takes the reads gets what the ring held first, then the
// device's bytes, in order; given back, the read thread serves again.
TEST_F(Layer, TakenReadsKeepTheOrderAndGoBackToTheReadThread) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    uint8_t got[64];
    // Direct reads are refused until the caller has taken the reads, since the read thread is
    // still consuming the device's input.
    EXPECT_EQ(ComPortReadDirect(h, got, sizeof got, 0), kComRefused);
    Feed("ring");
    AwaitRx(h, 4);
    ASSERT_TRUE(ComPortTakeReads(h));
    EXPECT_FALSE(ComPortTakeReads(h)) << "taken once";
    Feed("device");
    // The count covers both places: 4 bytes left in the ring and 6 still held by the device.
    EXPECT_EQ(ComPortRxCount(h), 10);
    std::string seen;
    while (seen.size() < 10) {
        // Three bytes at a time, so that the first read ends inside "ring" and later ones have to
        // move on from the ring to the device.
        const int32_t n = ComPortReadDirect(h, got, 3, 5000);
        ASSERT_GT(n, 0) << seen;
        seen.append(reinterpret_cast<char*>(got), static_cast<size_t>(n));
    }
    EXPECT_EQ(seen, "ringdevice");
    // A direct read that finds nothing returns 0, not kComTimeout, so a caller can treat every
    // negative or zero result apart from data.
    EXPECT_EQ(ComPortReadDirect(h, got, sizeof got, 0), 0);
    // A flush drops what the device holds as well.
    Feed("stale");
    EXPECT_EQ(ComPortRxCount(h), 5);
    ASSERT_EQ(ComPortFlushRx(h), kComOk);
    EXPECT_EQ(ComPortRxCount(h), 0);
    Feed("ok");
    ASSERT_EQ(ComPortReadDirect(h, got, sizeof got, 5000), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 2), "ok");
    ComPortGiveBackReads(h);
    EXPECT_EQ(ComPortReadDirect(h, got, sizeof got, 0), kComRefused);
    Feed("z");
    AwaitRx(h, 1);
    uint8_t b = 0;
    ASSERT_EQ(ComPortReadByte(h, &b), kComOk);
    EXPECT_EQ(b, 'z');
    ASSERT_EQ(ComPortClose(h), kComOk);

    ComPortConfig dsr = Config(kFirstCom);
    dsr.dsrHandshake = 1;
    ASSERT_EQ(ComPortOpen(&h, dsr), kComOk);
    EXPECT_FALSE(ComPortTakeReads(h)) << "the read thread drops input while DSR is off";
}

TEST_F(Layer, CtsHandshakeWaitsForCtsAloneAndBreaksReachTheLine) {
    ComPortConfig c = Config(kFirstCom);
    c.ctsHandshake = 1;
    serial::testing::FakeLines::State lines;
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, c), kComOk);
    // The port goes before `lines`, also when an assertion returns early.
    struct Closer {
        ComPortHandle h;
        ~Closer() { if (h) ComPortClose(h); }
    } closer{h};
    lines.status = serial::kCts;  // DSR off: a cable without it still sends
    ASSERT_NE(ComPortDevice(h), nullptr);
    // A pseudo-terminal has no modem lines, so the fake supplies CTS and DSR and records the
    // breaks.
    ComPortDevice(h)->UseLineControl(std::make_unique<serial::testing::FakeLines>(&lines));
    for (char ch : std::string("go")) ASSERT_EQ(ComPortWriteByte(h, static_cast<uint8_t>(ch)), kComOk);
    EXPECT_EQ(Take(2), "go");
    EXPECT_EQ(ComPortDrain(h), kComOk);

    lines.status = serial::kDsr;  // CTS off holds the output
    for (char ch : std::string("held")) ASSERT_EQ(ComPortWriteByte(h, static_cast<uint8_t>(ch)), kComOk);
    EXPECT_EQ(ComPortDrain(h), kComTimeout);
    int32_t free = 0;
    ASSERT_EQ(ComPortTxFree(&free, h), kComOk);
    // The four held bytes are still in the ring, so 4091 are free: the drain that timed out did
    // not drop them.
    EXPECT_EQ(free, 4095 - 4);
    // No call follows to restart the output; the writer has to notice by itself that CTS is back.
    lines.status = serial::kCts;
    EXPECT_EQ(Take(4), "held");

    ASSERT_EQ(ComPortSendBreak(h, 10, 1), kComOk);
    EXPECT_EQ(lines.breaks, 1);
    EXPECT_FALSE(lines.breakOn);
    EXPECT_EQ(ComPortDevice(nullptr), nullptr);
    // Disarms the guard, so that the explicit close below is the only one on this path.
    closer.h = nullptr;
    EXPECT_EQ(ComPortClose(h), kComOk);  // while the fake lines are still there
}

TEST_F(Layer, FlushTxDropsWhatWasQueued) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    // Keeps the text in the ring until the flush; a running writer could have sent some of it
    // already.
    ComPortSuspendWriter(h);
    for (char c : std::string("dropped")) ComPortWriteByte(h, static_cast<uint8_t>(c));
    ASSERT_EQ(ComPortFlushTx(h), kComOk);
    ASSERT_EQ(ComPortWriteByte(h, '!'), kComOk);
    ComPortResumeWriter(h);
    EXPECT_EQ(Take(1), "!");
    EXPECT_EQ(ComPortDrain(h), kComOk);
    // After a successful drain whatever was sent has reached the terminal, so an instant poll is
    // enough to show that only '!' went out.
    pollfd pfd{Master(), POLLIN, 0};
    EXPECT_EQ(::poll(&pfd, 1, 0), 0) << "flushed bytes were sent";
}

TEST_F(Layer, CloseEndsBothThreadsAtOnceAndTheSlotServesAgain) {
    const int before = ThreadCount();
    for (int round = 0; round < 3; ++round) {
        ComPortHandle h = nullptr;
        // The read time-out of 60'000 is far longer than the bounded wait below, so a read thread
        // that slept through the close would still be counted.
        ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom, 60'000)), kComOk);
        EXPECT_EQ(ThreadCount(), before + 2);
        ASSERT_EQ(ComPortClose(h), kComOk);
        EXPECT_EQ(ThreadCountOnceAt(before), before) << "a port thread outlived its close";
    }
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    ASSERT_EQ(ComPortSendBreak(h, 20, 1), kComOk);
    ASSERT_EQ(ComPortSendBreak(h, 20, 0), kComOk);
    ComPortLibTerm();  // closes what is open
    EXPECT_EQ(ThreadCountOnceAt(before), before);
}

// A port closed in the middle of a transfer, with its reads taken and its
// writer held, leaves its slot as new for the next open.
TEST_F(Layer, AClosedSlotOpensAgainWithNothingTakenOrHeld) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    // Leaves both kinds of state behind at the close. If the held writer survived, 'w' would not
    // be sent; if the taken reads did, 'r' would not reach the ring.
    ASSERT_TRUE(ComPortTakeReads(h));
    ComPortSuspendWriter(h);
    ASSERT_EQ(ComPortClose(h), kComOk);

    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    ASSERT_EQ(ComPortWriteByte(h, 'w'), kComOk);
    EXPECT_EQ(Take(1), "w");
    Feed("r");
    AwaitRx(h, 1);
    uint8_t b = 0;
    ASSERT_EQ(ComPortReadByte(h, &b), kComOk) << "the read thread serves the new port";
    EXPECT_EQ(b, 'r');
    // Reads can be taken once at a time, so success here shows that the earlier taking ended with
    // the close.
    EXPECT_TRUE(ComPortTakeReads(h));
    ASSERT_EQ(ComPortClose(h), kComOk);
}

// A peer streaming into a full ring does not keep the read thread from
// standing aside, and a line that hangs up under taken reads is a lost
// port, not silence.
TEST_F(Layer, TakingTheReadsFromAFullRingIsPromptAndAHangUpIsALostPort) {
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, Config(kFirstCom)), kComOk);
    std::string stream;
    // 5000 bytes are 905 more than the ring holds, so input is still waiting in the terminal when
    // the reads are taken.
    for (int i = 0; i < 5000; ++i) stream.push_back(static_cast<char>('a' + i % 26));
    Feed(stream);
    AwaitRx(h, kComRingSize - 1);
    ASSERT_TRUE(ComPortTakeReads(h));
    std::string seen;
    uint8_t got[1024];
    while (seen.size() < stream.size()) {
        const int32_t n = ComPortReadDirect(h, got, sizeof got, 5000);
        ASSERT_GT(n, 0) << seen.size();
        seen.append(reinterpret_cast<char*>(got), static_cast<size_t>(n));
    }
    EXPECT_EQ(seen, stream);

    // The other end goes away: its descriptor is replaced by /dev/null.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    // Replacing the descriptor closes the master end, which hangs up the line, while its number
    // stays valid and cannot pass to another file.
    ASSERT_EQ(::dup2(null, Master()), Master());
    ::close(null);
    EXPECT_EQ(ComPortReadDirect(h, got, sizeof got, 1000), kComPortLost);
    // The loss is reported again and with no waiting time, where a line that is merely silent
    // would give 0.
    EXPECT_EQ(ComPortReadDirect(h, got, sizeof got, 0), kComPortLost);
    ASSERT_EQ(ComPortClose(h), kComOk);
}

// A drain that is told to stop drops what was still queued.
TEST_F(Layer, AStoppedDrainDropsTheQueue) {
    ComPortConfig c = Config(kFirstCom);
    c.ctsHandshake = 1;
    serial::testing::FakeLines::State lines;
    lines.status = serial::kDsr;  // CTS off holds the output
    ComPortHandle h = nullptr;
    ASSERT_EQ(ComPortOpen(&h, c), kComOk);
    struct Closer {
        ComPortHandle h;
        ~Closer() { ComPortClose(h); }
    } closer{h};
    ComPortDevice(h)->UseLineControl(std::make_unique<serial::testing::FakeLines>(&lines));
    for (char ch : std::string("held")) ASSERT_EQ(ComPortWriteByte(h, static_cast<uint8_t>(ch)), kComOk);
    int asked = 0;
    // The drain asks the callback repeatedly; the first two answers are false and the third stops
    // it, with the same code as an expired drain.
    EXPECT_EQ(ComPortDrain(h, [&] { return ++asked > 2; }), kComTimeout);
    int32_t free = 0;
    ASSERT_EQ(ComPortTxFree(&free, h), kComOk);
    EXPECT_EQ(free, 4095);
    EXPECT_EQ(ComPortTxUnsent(h), 0);
    // With CTS back, any byte left in the queue would now go out ahead of '!'.
    lines.status = serial::kCts;
    ASSERT_EQ(ComPortWriteByte(h, '!'), kComOk);
    EXPECT_EQ(Take(1), "!") << "nothing dropped was sent";
}

TEST(ComPortSettle, FollowsTheBaudTable) {
    struct {
        int32_t baud, ms;
    } cases[] = {{0, 256}, {300, 256}, {301, 128}, {9600, 8}, {19200, 2}, {28800, 1}, {115200, 1}, {-1, 1}};
    // 300 and 301 pin the edge of a step, which includes its upper speed. A speed of 0 gets the
    // longest wait and a negative one the shortest.
    for (auto c : cases) EXPECT_EQ(ComPortSettleMs(c.baud), c.ms) << c.baud;
}

}  // namespace
}  // namespace nerabell::port
