// The library's ZMODEM class against lrzsz's sz and rz over pseudo-terminals.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "nerabell/port/portwrapper.h"
#include "nerabell/port/zmodem.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace nerabell::port {
namespace {

namespace fs = std::filesystem;
using serial::testing::ChildOnTty;
using serial::testing::Relay;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 r(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(r());
    return s;
}

std::string EveryByteValue() {
    std::string s;
    for (int round = 0; round < 8; ++round)
        for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(round % 2 ? 255 - i : i));
    // The sequences the escaping looks back at.
    s += "@\r@\x8d\xc0\r\x18\x18\x18\x18\x18*B";
    return s;
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts progress reports.
class CountingZModem : public ZModem {
public:
    int reports = 0;
    int64_t lastTotal = 0, lastSoFar = 0;

protected:
    void Progress(int64_t total, int64_t sofar) override {
        ++reports;
        lastTotal = total;
        lastSoFar = sofar;
    }
};

class ZModemLrzsz : public ::testing::Test {
protected:
    void SetUp() override {
        if (!serial::testing::HaveProgram("sz") || !serial::testing::HaveProgram("rz")) {
            if (testsupport::runningUnderCi()) FAIL() << "lrzsz is missing on CI (scripts/deps/serial.txt)";
            GTEST_SKIP() << "lrzsz is not installed (scripts/install-deps.sh)";
        }
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        fs::create_directories(Src());
        fs::create_directories(Dst());
        PortLibInit();
    }
    void TearDown() override { PortLibTerm(); }

    fs::path Src() const { return dir_.path() / "src"; }
    fs::path Dst() const { return dir_.path() / "dst"; }
    void ClearDst() {
        fs::remove_all(Dst());
        fs::create_directories(Dst());
    }

    PortHandle OpenA(Relay& relay) {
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

    // Waits until the peer on side B has said something (lrzsz drops input
    // that comes before it has set its line up).
    static void WaitForPeer(const Relay& relay) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (relay.PassedBtoA() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    struct Run {
        int result = -99;
        std::optional<int> peerExit;
        std::vector<fs::path> received;
        uint64_t bytesToPeer = 0;  // what our side sent to sz
        uint64_t damaged = 0;      // bytes the line damaged, both ways
    };

    Run ReceiveFromSz(const std::vector<std::string>& files, const fs::path& local, ZModem& z,
                      std::vector<std::string> options = {}, Relay::Options line = {}) {
        Relay relay(line);
        Run run;
        PortHandle h = OpenA(relay);
        std::vector<std::string> argv = {"sz", "-q"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), files.begin(), files.end());
        ChildOnTty sz(argv, relay.SlaveB(), Src().string());
        WaitForPeer(relay);
        z.Begin(h, local);
        run.result = z.ReceiveFiles();
        run.received = z.Received();
        if (run.result != ZModem::kDone) sz.Kill();
        run.peerExit = sz.Wait(60);
        run.bytesToPeer = relay.PassedAtoB();
        run.damaged = relay.Damaged();
        PortClose(h);
        return run;
    }

    Run SendToRz(const std::vector<fs::path>& files, ZModem& z, std::vector<std::string> options = {},
                 Relay::Options line = {}) {
        Relay relay(line);
        Run run;
        PortHandle h = OpenA(relay);
        std::vector<std::string> argv = {"rz", "-q", "-y"};
        argv.insert(argv.end(), options.begin(), options.end());
        ChildOnTty rz(argv, relay.SlaveB(), Dst().string());
        WaitForPeer(relay);
        z.Begin(h, {});
        run.result = z.SendFiles(files);

        if (run.result != ZModem::kDone) rz.Kill();
        run.peerExit = rz.Wait(60);
        run.damaged = relay.Damaged();
        PortClose(h);
        return run;
    }

    testsupport::TempDir cfg_, dir_;
    ostest::ScopedEnv env_;
    int32_t baud_ = 115200;  // the port's speed, which a throttled line keeps to
};

struct Batch {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
};

std::vector<Batch> Batches() {
    return {
        {"one file", {{"one.bin", RandomBytes(100'000, 1)}}},
        {"every byte value", {{"bytes.bin", EveryByteValue()}}},
        {"empty", {{"empty.txt", ""}}},
        {"exactly two blocks", {{"two.bin", RandomBytes(2048, 3)}}},
        {"batch", {{"a.txt", "alpha\r\n"}, {"b.bin", RandomBytes(70'000, 4)}, {"c.txt", ""}}},
    };
}

TEST_F(ZModemLrzsz, ReceivesFromSzByteForByteIntoTheFolder) {
    for (const auto& c : Batches()) {
        SCOPED_TRACE(c.what);
        ClearDst();
        std::vector<std::string> names;
        for (const auto& [name, bytes] : c.files) {
            Write(Src() / name, bytes);
            names.push_back(name);
        }
        CountingZModem z;
        Run run = ReceiveFromSz(names, Dst(), z);
        EXPECT_EQ(run.result, ZModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        ASSERT_EQ(run.received.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(run.received[i], Dst() / c.files[i].first);
            EXPECT_TRUE(Slurp(Dst() / c.files[i].first) == c.files[i].second) << c.files[i].first;
        }
        EXPECT_EQ(Listing(Dst()).size(), c.files.size());  // no temporary file left
        EXPECT_GT(z.reports, 0);
    }
}

TEST_F(ZModemLrzsz, SendsToRzByteForByte) {
    for (const auto& c : Batches()) {
        SCOPED_TRACE(c.what);
        ClearDst();
        std::vector<fs::path> paths;
        for (const auto& [name, bytes] : c.files) {
            Write(Src() / name, bytes);
            paths.push_back(Src() / name);
        }
        CountingZModem z;
        Run run = SendToRz(paths, z);
        EXPECT_EQ(run.result, ZModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        for (const auto& [name, bytes] : c.files)
            EXPECT_TRUE(Slurp(Dst() / name) == bytes) << name;  // under its base name
        EXPECT_EQ(Listing(Dst()).size(), c.files.size());
    }
}

TEST_F(ZModemLrzsz, PeerOptionsForChecksAndEscapes) {
    const std::string bytes = EveryByteValue() + RandomBytes(5000, 11);
    Write(Src() / "opt.bin", bytes);
    struct Case {
        const char* option;
        bool toUs;
    } cases[] = {
        {"-o", true},   // sz with CRC-16
        {"-e", true},   // sz escaping every control character
        {"-e", false},  // rz asking us to escape every control character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + (c.toUs ? " sz" : " rz"));
        ClearDst();
        ZModem z;
        Run run = c.toUs ? ReceiveFromSz({"opt.bin"}, Dst(), z, {c.option}) : SendToRz({Src() / "opt.bin"}, z, {c.option});
        EXPECT_EQ(run.result, ZModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        EXPECT_TRUE(Slurp(Dst() / "opt.bin") == bytes);
    }
}

// sz -8 grows its subpackets to 8 KiB: they are taken as they come, so our
// side says no more than its invitation, one position, the next invitation
// and its ZFIN (each about 21 bytes), never a stream of repositions.
TEST_F(ZModemLrzsz, EightKilobyteSubpacketsStreamWithoutRepositions) {
    const std::string bytes = RandomBytes(1u << 20, 13);
    Write(Src() / "eight.bin", bytes);
    ZModem z;
    Run run = ReceiveFromSz({"eight.bin"}, Dst(), z, {"-8"});
    EXPECT_EQ(run.result, ZModem::kDone);
    EXPECT_EQ(run.peerExit, 0);
    EXPECT_TRUE(Slurp(Dst() / "eight.bin") == bytes);
    EXPECT_LT(run.bytesToPeer, 200u);
}

TEST_F(ZModemLrzsz, TwentyMegabytesBothWays) {
    const std::string big = RandomBytes(20u << 20, 7);
    Write(Src() / "big.bin", big);
    ZModem in;
    Run run = ReceiveFromSz({"big.bin"}, Dst(), in);
    EXPECT_EQ(run.result, ZModem::kDone);
    EXPECT_EQ(run.peerExit, 0);
    EXPECT_TRUE(Slurp(Dst() / "big.bin") == big);

    ClearDst();
    ZModem out;
    run = SendToRz({Src() / "big.bin"}, out);
    EXPECT_EQ(run.result, ZModem::kDone);
    EXPECT_EQ(run.peerExit, 0);
    EXPECT_TRUE(Slurp(Dst() / "big.bin") == big);
}

// One byte in 10,000 and one in 100,000 damaged both ways, as lrzsz passes
// between its own sz and rz: the file arrives byte for byte, both ways.
TEST_F(ZModemLrzsz, ANoisyLineStillDeliversTheFileBothWays) {
    for (const auto& c : serial::testing::kNoisyLines) {
        SCOPED_TRACE(c.errorRate);
        const std::string bytes = RandomBytes(c.fileSize, 21);
        Write(Src() / "noisy.bin", bytes);
        const Relay::Options line{false, c.errorRate, 5};
        ClearDst();
        ZModem in;
        Run run = ReceiveFromSz({"noisy.bin"}, Dst(), in, {}, line);
        EXPECT_EQ(run.result, ZModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        EXPECT_TRUE(Slurp(Dst() / "noisy.bin") == bytes);
        EXPECT_GT(run.damaged, 0u);

        ClearDst();
        ZModem out;
        run = SendToRz({Src() / "noisy.bin"}, out, {}, line);
        EXPECT_EQ(run.result, ZModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        EXPECT_TRUE(Slurp(Dst() / "noisy.bin") == bytes);
        EXPECT_GT(run.damaged, 0u);
    }
}

// At an instrument's speed the line takes bytes far slower than the engine
// hands them over, and the pseudo-terminal under the line holds several
// kilobytes it never reports: a write waits long for room, and an answer
// cannot come before what it answers has crossed the line.
TEST_F(ZModemLrzsz, AtInstrumentSpeedsTheFileArrivesWholeBothWays) {
    // Longer than the terminal and the ring hold, so that the engine's
    // writes meet the line's pace and the terminal frees room seconds
    // apart; and shorter, so that all of it waits unreported in the
    // terminal while the engine awaits the answer to its end of file. The
    // larger files and 19200 baud are measured by bench/port/linespeed.sh.
    struct Case {
        int32_t baud;
        size_t size;
        bool send;
    } cases[] = {{9600, 40'000, true}, {9600, 16'000, false}, {2400, 8'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + (c.send ? " send" : " receive"));
        baud_ = c.baud;
        const std::string bytes = RandomBytes(c.size, static_cast<uint32_t>(c.baud));
        Write(Src() / "slow.bin", bytes);
        const Relay::Options line{.throttle = true};
        ClearDst();
        ZModem z;
        Run run = c.send ? SendToRz({Src() / "slow.bin"}, z, {}, line) : ReceiveFromSz({"slow.bin"}, Dst(), z, {}, line);
        EXPECT_EQ(run.result, ZModem::kDone);
        EXPECT_EQ(run.peerExit, 0);
        EXPECT_TRUE(Slurp(Dst() / "slow.bin") == bytes);
    }
}

// Not run in CI (bench/port/linespeed.sh runs it): minutes of line time.
// Each row's file arrives whole; the figure is the file's bytes a second
// over what the line carries (ten bits a byte).
TEST_F(ZModemLrzsz, DISABLED_LineSpeedTable) {
    struct Row {
        int32_t baud;
        size_t size;
    } rows[] = {{9600, 100'000}, {2400, 8'000}, {19200, 100'000}};
    for (const auto& r : rows) {
        baud_ = r.baud;
        const std::string bytes = RandomBytes(r.size, static_cast<uint32_t>(r.baud));
        Write(Src() / "table.bin", bytes);
        for (bool send : {true, false}) {
            SCOPED_TRACE(std::to_string(r.baud) + (send ? " send" : " receive"));
            ClearDst();
            ZModem z;
            const auto start = std::chrono::steady_clock::now();
            Run run = send ? SendToRz({Src() / "table.bin"}, z, {}, {.throttle = true})
                           : ReceiveFromSz({"table.bin"}, Dst(), z, {}, {.throttle = true});
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const bool whole = run.result == ZModem::kDone && Slurp(Dst() / "table.bin") == bytes;
            EXPECT_TRUE(whole);
            std::printf("ZMODEM library %-7s %6d baud %7zu bytes %6.1f s efficiency %.2f %s\n",
                        send ? "send" : "receive", r.baud, r.size, seconds, r.size / seconds / (r.baud / 10.0),
                        whole ? "whole" : "FAILED");
            std::fflush(stdout);
        }
    }
}

TEST_F(ZModemLrzsz, ANamedDestinationTakesTheFirstFileAndTheOthersGoBesideIt) {
    Write(Src() / "first.txt", "first");
    Write(Src() / "second.txt", "second");
    Write(Dst() / "mine.txt", "old contents");
    ZModem z;
    Run run = ReceiveFromSz({"first.txt", "second.txt"}, Dst() / "mine.txt", z);
    EXPECT_EQ(run.result, ZModem::kDone);
    EXPECT_EQ(Slurp(Dst() / "mine.txt"), "first");
    EXPECT_EQ(Slurp(Dst() / "second.txt"), "second");
    EXPECT_EQ(Listing(Dst()).size(), 2u);
}

TEST_F(ZModemLrzsz, ACancelledDownloadLeavesTheExistingFileAsItWas) {
    const std::string big = RandomBytes(2u << 20, 9);
    Write(Src() / "big.bin", big);
    Write(Dst() / "big.bin", "the user's own file");
    class CancelSoon : public ZModem {
    public:
        std::atomic<bool> cancel{false};
        CancelSoon() { SetCancel(&cancel); }

    protected:
        void Progress(int64_t, int64_t sofar) override {
            if (sofar > 100'000) cancel = true;
        }
    } z;
    Run run = ReceiveFromSz({"big.bin"}, Dst(), z);
    EXPECT_EQ(run.result, ZModem::kCancelled);
    EXPECT_EQ(Slurp(Dst() / "big.bin"), "the user's own file");
    EXPECT_EQ(Listing(Dst()), std::vector<std::string>{"big.bin"});
    EXPECT_NE(run.peerExit, 0);  // sz was told to stop, or stopped
}

}  // namespace
}  // namespace nerabell::port
