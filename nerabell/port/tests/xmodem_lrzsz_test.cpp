// The XMODEM engine against lrzsz's sx and rx over pseudo-terminals.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/bytes.h"

#include "nerabell/port/portwrapper.h"
#include "nerabell/port/xmodem.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace nerabell::port {
namespace {

namespace fs = std::filesystem;
using serial::testing::ChildOnTty;
using serial::testing::Relay;



// What an XMODEM receiver that does not know the size keeps: the data and
// the padding of the last block.
std::string Padded(const std::string& data, size_t block, char pad) {
    std::string s = data;
    if (s.size() % block) s.resize(s.size() + block - s.size() % block, pad);
    return s;
}

class XModemLrzsz : public ::testing::Test {
protected:
    void SetUp() override {
        if (!serial::testing::HaveProgram("sx") || !serial::testing::HaveProgram("rx") || !serial::testing::HaveProgram("socat")) {
            if (testsupport::runningUnderCi()) FAIL() << "lrzsz or socat is missing on CI (scripts/deps/serial.txt)";
            GTEST_SKIP() << "lrzsz or socat is not installed (scripts/install-deps.sh)";
        }
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        PortLibInit();
    }
    void TearDown() override { PortLibTerm(); }

    PortHandle Open(Relay& relay) {
        EXPECT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM30",
                                                os::RegValue::Text(relay.PathA())));
        PortSettings s;
        s.portIndex = 29;
        s.baud = baud_;
        s.parity = kParityNone;
        s.stopBits = kStopOne;
        PortHandle h = PortOpen(&s);
        EXPECT_NE(h, nullptr);
        return h;
    }

    struct Run {
        int result = -99;
        std::optional<int> peerExit;
        uint64_t damaged = 0;
    };

    // sx sends `name` from the folder; the engine receives onto `target`.
    Run FromSx(const std::string& name, const fs::path& target, XModem& x, std::vector<std::string> options = {},
               Relay::Options line = {}) {
        Relay relay(line);
        Run run;
        PortHandle h = Open(relay);
        std::vector<std::string> argv = {"sx", "-q"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(name);
        ChildOnTty sx(argv, relay.SlaveB(), dir_.path().string());
        x.Begin(h);
        run.result = x.ReceiveFile(target);
        if (run.result != XModem::kDone) sx.Kill();
        run.peerExit = sx.Wait(60);
        run.damaged = relay.Damaged();
        PortClose(h);
        return run;
    }

    // The engine sends `file`; rx writes it as `name` in the folder.
    Run ToRx(const fs::path& file, const std::string& name, XModem& x, std::vector<std::string> options = {},
             Relay::Options line = {}) {
        Relay relay(line);
        Run run;
        PortHandle h = Open(relay);
        // rx empties its terminal's queues as it exits, which on a
        // pseudo-terminal can drop its last ACK before the relay has read
        // it; behind socat its own queues are a socket pair.
        std::string command = "EXEC:rx -q";
        for (const auto& o : options) command += " " + o;
        command += " " + name;
        std::vector<std::string> argv = {"socat", "STDIO,raw,echo=0", command};
        ChildOnTty rx(argv, relay.SlaveB(), dir_.path().string());
        x.Begin(h);
        run.result = x.SendFile(file);
        if (run.result != XModem::kDone) rx.Kill();
        run.peerExit = rx.Wait(60);
        run.damaged = relay.Damaged();
        PortClose(h);
        return run;
    }

    fs::path In(const std::string& name) const { return dir_.path() / name; }

    testsupport::TempDir cfg_, dir_;
    ostest::ScopedEnv env_;
    int32_t baud_ = 115200;  // the port's speed, which a throttled line keeps to
};

// The engine asks again soon: sx drops what comes before it has set its
// line up.
XModem::Options Quick(XModem::Check check = XModem::Check::Crc16) {
    XModem::Options o;
    o.check = check;
    o.timeoutMs = 2000;
    return o;
}

TEST_F(XModemLrzsz, ReceivesFromSxByteForByte) {
    struct Case {
        const char* what;
        size_t size;
        std::vector<std::string> options;
        XModem::Check check;
        bool sized;  // the size is known, so the padding is cut
    } cases[] = {
        {"128-byte blocks with the CRC", 5000, {}, XModem::Check::Crc16, false},
        {"128-byte blocks with the sum", 3000, {}, XModem::Check::Sum8, false},
        {"1024-byte blocks (-k)", 70'000, {"-k"}, XModem::Check::Crc16, true},
        {"exactly two 1024-byte blocks", 2048, {"-k"}, XModem::Check::Crc16, false},
        {"more than 256 blocks: the number wraps", 300 * 128 + 5, {}, XModem::Check::Crc16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = testsupport::RandomBytes(c.size, static_cast<uint32_t>(c.size));
        std::ofstream(In("out.bin"), std::ios::binary) << bytes;
        XModem::Options o = Quick(c.check);
        if (c.sized) o.size = static_cast<int64_t>(c.size);
        XModem x(o);
        Run run = FromSx("out.bin", In("got.bin"), x, c.options);
        EXPECT_EQ(run.result, XModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        const std::string got = testsupport::FileBytes(In("got.bin"));
        if (c.sized) {
            EXPECT_TRUE(got == bytes) << got.size();
        } else {
            // sx ends a file with 128-byte blocks once less than 1024 bytes are left.
            EXPECT_TRUE(got == Padded(bytes, 128, '\x1a')) << got.size();
        }
    }
}

TEST_F(XModemLrzsz, SendsToRxByteForByte) {
    struct Case {
        const char* what;
        size_t size;
        int blockSize;
        std::vector<std::string> options;
    } cases[] = {
        {"128-byte blocks, rx asking for the sum", 5000, 128, {}},
        {"128-byte blocks, rx asking for the CRC", 5000, 128, {"-c"}},
        {"1024-byte blocks", 70'001, 1024, {"-c"}},
        {"an exact number of blocks", 4096, 1024, {"-c"}},
        {"rx damaging blocks now and then", 40'000, 1024, {"-c", "--errors", "9000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = testsupport::RandomBytes(c.size, static_cast<uint32_t>(c.size));
        std::ofstream(In("out.bin"), std::ios::binary) << bytes;
        fs::remove(In("got.bin"));
        XModem::Options o;
        o.blockSize = c.blockSize;
        o.timeoutMs = 3000;
        XModem x(o);
        Run run = ToRx(In("out.bin"), "got.bin", x, c.options);
        EXPECT_EQ(run.result, XModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        EXPECT_TRUE(testsupport::FileBytes(In("got.bin")) == Padded(bytes, static_cast<size_t>(c.blockSize), '\x1a'));
    }
}

// One byte in a thousand damaged on the line, both ways: every transfer ends
// with the file intact, or reported failed with the user's file untouched.
// (rx answers a damaged block only after a second of quiet, so that side
// sends 128-byte blocks, damaged far less often.)
TEST_F(XModemLrzsz, ADamagedLineNeverGivesASilentlyWrongFile) {
    const std::string bytes = testsupport::RandomBytes(12'000, 5);
    std::ofstream(In("out.bin"), std::ios::binary) << bytes;
    uint64_t damaged = 0;
    int done = 0;
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        Relay::Options line;
        line.errorRate = 0.001;
        line.seed = seed;
        {
            std::ofstream(In("got.bin"), std::ios::binary) << "the user's own file";
            XModem::Options o = Quick();
            o.size = static_cast<int64_t>(bytes.size());
            XModem x(o);
            Run run = FromSx("out.bin", In("got.bin"), x, {"-k"}, line);
            damaged += run.damaged;
            if (run.result == XModem::kDone) {
                ++done;
                EXPECT_TRUE(testsupport::FileBytes(In("got.bin")) == bytes);
            } else {
                EXPECT_EQ(testsupport::FileBytes(In("got.bin")), "the user's own file");
            }
        }
        {
            fs::remove(In("sent.bin"));
            XModem::Options o;
            o.timeoutMs = 3000;
            XModem x(o);
            Run run = ToRx(In("out.bin"), "sent.bin", x, {"-c"}, line);
            damaged += run.damaged;
            // rx may keep a damaged file of its own; what the engine says
            // must match what rx got.
            if (run.result == XModem::kDone) {
                ++done;
                EXPECT_TRUE(testsupport::FileBytes(In("sent.bin")) == Padded(bytes, 128, '\x1a'));
            }
        }
    }
    EXPECT_GT(damaged, 0u);  // the line did damage bytes
    EXPECT_GT(done, 0);
}

// XMODEM and XMODEM-1K both ways over the noisy lines every transfer is
// held to (a quarter of the file length: each damaged block costs the
// peers a second of quiet): the file arrives byte for byte, or the
// transfer reports failure and the user's file stays as it was.
TEST_F(XModemLrzsz, NoisyLinesGiveTheWholeFileOrAFailure) {
    uint64_t damaged = 0;
    for (const auto& noise : serial::testing::kNoisyLines) {
        const std::string bytes = testsupport::RandomBytes(noise.fileSize / 4, 17);
        std::ofstream(In("noisy.bin"), std::ios::binary) << bytes;
        for (int blockSize : {128, 1024}) {
            SCOPED_TRACE(std::to_string(noise.errorRate) + ", blocks of " + std::to_string(blockSize));
            Relay::Options line;
            line.errorRate = noise.errorRate;
            line.seed = 3;
            {
                std::ofstream(In("got.bin"), std::ios::binary) << "the user's own file";
                XModem::Options o = Quick();
                o.size = static_cast<int64_t>(bytes.size());
                XModem x(o);
                Run run = FromSx("noisy.bin", In("got.bin"), x, blockSize == 1024 ? std::vector<std::string>{"-k"}
                                                                                   : std::vector<std::string>{},
                                 line);
                damaged += run.damaged;
                if (run.result == XModem::kDone) {
                    EXPECT_TRUE(testsupport::FileBytes(In("got.bin")) == bytes);
                } else {
                    EXPECT_EQ(testsupport::FileBytes(In("got.bin")), "the user's own file");
                }
            }
            {
                fs::remove(In("sent.bin"));
                XModem::Options o;
                o.blockSize = blockSize;
                o.timeoutMs = 3000;
                XModem x(o);
                Run run = ToRx(In("noisy.bin"), "sent.bin", x, {"-c"}, line);
                damaged += run.damaged;
                if (run.result == XModem::kDone) {
                    EXPECT_TRUE(testsupport::FileBytes(In("sent.bin")) ==
                                Padded(bytes, static_cast<size_t>(blockSize), '\x1a'));
                }
            }
        }
    }
    EXPECT_GT(damaged, 0u);
}

TEST_F(XModemLrzsz, ACancelFromAnotherThreadStopsTheTransferAndSx) {
    const std::string bytes = testsupport::RandomBytes(2u << 20, 9);
    std::ofstream(In("big.bin"), std::ios::binary) << bytes;
    std::ofstream(In("got.bin"), std::ios::binary) << "the user's own file";
    std::atomic<bool> cancel{false};
    std::atomic<int64_t> sofar{0};
    std::atomic<bool> finished{false};
    XModem::Options o = Quick();
    XModem x(o);
    x.SetCancel(&cancel);
    x.SetProgress([&sofar](int64_t n) { sofar = n; });
    std::thread canceller([&] {
        // Waits for the state: a transfer under way.
        while (sofar.load() < 20'000 && !finished) std::this_thread::yield();
        cancel = true;
    });
    Run run = FromSx("big.bin", In("got.bin"), x, {"-k"});
    finished = true;
    canceller.join();
    EXPECT_EQ(run.result, XModem::kCancelled);
    EXPECT_LT(x.Transferred(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(testsupport::FileBytes(In("got.bin")), "the user's own file");
    EXPECT_NE(run.peerExit, 0);  // sx was told to stop
}

// Not run in CI (bench/port/linespeed.sh runs it): minutes of line time.
// Each row's file arrives whole; the figure is the file's bytes a second
// over what the line carries (ten bits a byte).
TEST_F(XModemLrzsz, DISABLED_LineSpeedTable) {
    struct Row {
        int32_t baud;
        size_t size;
    } rows[] = {{2400, 8192}, {9600, 32768}, {19200, 65536}};
    for (const auto& r : rows)
        for (int block : {128, 1024})
            for (bool send : {true, false}) {
                SCOPED_TRACE(std::to_string(r.baud) + " " + std::to_string(block) + (send ? " send" : " receive"));
                baud_ = r.baud;
                const std::string bytes = testsupport::RandomBytes(r.size, static_cast<uint32_t>(r.baud + block));
                std::ofstream(In("table.bin"), std::ios::binary) << bytes;
                fs::remove(In("got.bin"));
                // Quick only where sx has to be asked again; a sent block
                // waits in the terminal's queue, which it does not report.
                XModem::Options o = send ? XModem::Options{} : Quick();
                o.blockSize = block;
                o.size = static_cast<int64_t>(r.size);
                XModem x(o);
                const auto start = std::chrono::steady_clock::now();
                const std::vector<std::string> k = block == 1024 ? std::vector<std::string>{"-k"} : std::vector<std::string>{};
                Run run = send ? ToRx(In("table.bin"), "got.bin", x, {}, {.throttle = true})
                               : FromSx("table.bin", In("got.bin"), x, k, {.throttle = true});
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::string got = testsupport::FileBytes(In("got.bin"));
                // The size is known on our side only; rx keeps the padding.
                const bool whole = run.result == XModem::kDone && got.substr(0, bytes.size()) == bytes;
                EXPECT_TRUE(whole);
                std::printf("XMODEM%-4s library %-7s %6d baud %7zu bytes %6.1f s efficiency %.2f %s\n",
                            block == 1024 ? "-1K" : "", send ? "send" : "receive", r.baud, r.size, seconds,
                            r.size / seconds / (r.baud / 10.0), whole ? "whole" : "FAILED");
                std::fflush(stdout);
            }
}

}  // namespace
}  // namespace nerabell::port
