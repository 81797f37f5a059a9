// Transfers against lrzsz's sz and rz over pseudo-terminals.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
#include "indep/zmodem/transportchannel.h"
#include "platform/transport/fdtransport.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;
using namespace zmodem;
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
    for (auto& c : s)
        c = static_cast<char>(r());
    return s;
}

std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string EveryByteValue() {
    std::string s;
    for (int round = 0; round < 8; ++round)
        for (int i = 0; i < 256; ++i)
            s.push_back(static_cast<char>(round % 2 ? 255 - i : i));
    return s;
}

// Waits until the peer on side B has said something, so that our first
// frame does not land before it has set its line up (lrzsz discards input
// at start).
void WaitForPeer(const Relay& relay) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (relay.PassedBtoA() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Files visible in a folder (the temporary ones are hidden).
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ZmodemLrzsz : public ::testing::Test {
protected:
    void SetUp() override {
        if (!serial::testing::HaveProgram("sz") || !serial::testing::HaveProgram("rz")) {
            if (testsupport::runningUnderCi())
                FAIL() << "lrzsz is missing on CI (scripts/deps/serial.txt)";
            GTEST_SKIP() << "lrzsz is not installed (scripts/install-deps.sh)";
        }
    }

    struct Run {
        int result = -1;
        std::optional<int> peerExit;
        std::vector<fs::path> received;
    };

    // Our receiver on side A, `sz args...` on side B.
    Run ReceiveFromSz(Relay& relay, const std::vector<std::string>& files, std::vector<std::string> options = {},
                      ZmodemObserver* observer = nullptr, int timeoutSeconds = 2,
                      ChildOnTty** childOut = nullptr) {
        Run run;
        auto port = transport::SerialTransport::Open(relay.PathA());
        EXPECT_TRUE(port);
        port->Device().Configure({baud_, 8, serial::Parity::None, 1, serial::FlowControl::None});
        std::vector<std::string> argv = {"sz", "-q"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), files.begin(), files.end());
        ChildOnTty sz(argv, relay.SlaveB(), Src().string());
        if (childOut) *childOut = &sz;
        WaitForPeer(relay);
        transport::WaitContext waits;
        zmodem::TransportChannel channel(*port, waits);
        ZmodemSession session(channel, observer);
        if (timeoutSeconds > 0)  // else the program's own
            session.timeoutSeconds = timeoutSeconds;
        run.result = ZmodemReceive(session, Dst(), &run.received);
        if (childOut) {
            *childOut = nullptr;
            sz.Kill();  // it may have been stopped
        }
        run.peerExit = sz.Wait(60);
        return run;
    }

    // Our sender on side A, `rz` on side B.
    Run SendToRz(Relay& relay, const std::vector<fs::path>& files) {
        Run run;
        auto port = transport::SerialTransport::Open(relay.PathA());
        EXPECT_TRUE(port);
        port->Device().Configure({baud_, 8, serial::Parity::None, 1, serial::FlowControl::None});
        ChildOnTty rz({"rz", "-q"}, relay.SlaveB(), Dst().string());
        WaitForPeer(relay);
        transport::WaitContext waits;
        zmodem::TransportChannel channel(*port, waits);
        ZmodemSession session(channel);
        run.result = ZmodemSendFiles(session, files);
        run.peerExit = rz.Wait(60);
        return run;
    }

    // Fresh folders for a new case.
    void Fresh() {
        src_ = std::make_unique<testsupport::TempDir>();
        dst_ = std::make_unique<testsupport::TempDir>();
    }
    fs::path Src() const { return src_->path(); }
    fs::path Dst() const { return dst_->path(); }

    std::unique_ptr<testsupport::TempDir> src_ = std::make_unique<testsupport::TempDir>();
    std::unique_ptr<testsupport::TempDir> dst_ = std::make_unique<testsupport::TempDir>();
    uint32_t baud_ = 115200;  // our side's line speed, which a pacing relay keeps to
};

TEST_F(ZmodemLrzsz, ReceivesFromSzByteForByte) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"single text file", {{"Almanac.ALM", "GPS almanac\r\nweek 123\r\n"}}},
        {"every byte value", {{"bytes.bin", EveryByteValue()}}},
        {"empty file", {{"empty.dat", ""}}},
        {"batch", {{"a.txt", "first"}, {"b.bin", RandomBytes(70000, 1)}, {"c.txt", "third\n"}}},
    };
    for (const auto& c : cases) {
            Fresh();
        Relay relay;
        std::vector<std::string> names;
        for (const auto& [name, bytes] : c.files) {
            Write(Src() / name, bytes);
            names.push_back(name);
        }
        Run run = ReceiveFromSz(relay, names);
        EXPECT_EQ(run.result, 0) << c.what;
        EXPECT_EQ(run.peerExit, 0) << c.what;
        ASSERT_EQ(run.received.size(), c.files.size()) << c.what;
        for (size_t i = 0; i < c.files.size(); ++i) {
            std::string stored = Lower(c.files[i].first);
            EXPECT_EQ(run.received[i], Dst() / stored) << c.what;
            EXPECT_EQ(Slurp(Dst() / stored), c.files[i].second) << c.what;
        }
        EXPECT_EQ(Listing(Dst()).size(), c.files.size()) << c.what;  // no temporary left behind
    }
}

TEST_F(ZmodemLrzsz, ReceivesTwentyMegabytesFromSz) {
    Relay relay;
    std::string big = RandomBytes(20 << 20, 2);
    Write(Src() / "big.bin", big);
    Run run = ReceiveFromSz(relay, {"big.bin"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.peerExit, 0);
    EXPECT_TRUE(Slurp(Dst() / "big.bin") == big);
}

// sz -8 grows its subpackets to 8 KiB: they are taken as they come, so our
// side says no more than its invitation, one position, the next invitation
// and its ZFIN (each about 21 bytes), never a stream of repositions.
TEST_F(ZmodemLrzsz, EightKilobyteSubpacketsStreamWithoutRepositions) {
    Relay relay;
    const std::string bytes = RandomBytes(1 << 20, 13);
    Write(Src() / "eight.bin", bytes);
    Run run = ReceiveFromSz(relay, {"eight.bin"}, {"-8"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.peerExit, 0);
    EXPECT_TRUE(Slurp(Dst() / "eight.bin") == bytes);
    EXPECT_LT(relay.PassedAtoB(), 200u);
}

TEST_F(ZmodemLrzsz, ExistingNamesAreNeverOverwrittenWithoutBeingAsked) {
    Relay relay;
    Write(Dst() / "data.txt", "mine");
    Write(Src() / "data.txt", "theirs");
    Run run = ReceiveFromSz(relay, {"data.txt"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(Slurp(Dst() / "data.txt"), "mine");
    EXPECT_EQ(Slurp(Dst() / "data.tx1"), "theirs");
}

TEST_F(ZmodemLrzsz, SkipIfAbsentUsesTheSanitisedName) {
    Relay relay;
    Write(Src() / "new.txt", "x");
    Run run = ReceiveFromSz(relay, {"new.txt"}, {"-Y"});  // ZMSKNOLOC
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(Listing(Dst()).empty());
}

TEST_F(ZmodemLrzsz, SendsToRzByteForByteWithBaseNamesAndTimes) {
    Relay relay;
    std::vector<fs::path> files;
    std::vector<std::pair<std::string, std::string>> content = {
        {"one.txt", "hello\r\n"}, {"bytes.bin", EveryByteValue()}, {"empty.dat", ""}, {"big.bin", RandomBytes(3 << 20, 3)}};
    fs::create_directories(Src() / "deep" / "folder");
    for (const auto& [name, bytes] : content) {
        Write(Src() / "deep" / "folder" / name, bytes);
        files.push_back(Src() / "deep" / "folder" / name);
    }
    auto past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(files[0], past);
    Run run = SendToRz(relay, files);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.peerExit, 0);
    for (const auto& [name, bytes] : content)
        EXPECT_TRUE(Slurp(Dst() / name) == bytes) << name;  // the base name, in rz's folder
    auto stored = fs::last_write_time(Dst() / "one.txt");
    EXPECT_LT(std::chrono::abs(stored - fs::last_write_time(files[0])), std::chrono::seconds(2));
}

TEST_F(ZmodemLrzsz, DamagedLineEndsIntactOrInFailureNeverWithAWrongFile) {
    std::string payload = RandomBytes(20000, 4);
    for (uint32_t seed : {11u}) {
        {  // sz -> ours
            Fresh();
            Write(Src() / "payload.bin", payload);
            Relay relay({false, 0.001, seed});
            Run run = ReceiveFromSz(relay, {"payload.bin"}, {}, nullptr, 3);
            if (run.result == 0) {
                EXPECT_TRUE(Slurp(Dst() / "payload.bin") == payload) << seed;
            } else {
                EXPECT_FALSE(fs::exists(Dst() / "payload.bin")) << seed;
            }
            EXPECT_GT(relay.Damaged(), 0u);
        }
        {  // ours -> rz
            Fresh();
            Write(Src() / "payload.bin", payload);
            Relay relay({false, 0.001, seed});
            Run run = SendToRz(relay, {Src() / "payload.bin"});
            if (run.result == 0 && run.peerExit == 0) {
                EXPECT_TRUE(Slurp(Dst() / "payload.bin") == payload) << seed;
            } else if (fs::exists(Dst() / "payload.bin")) {
                EXPECT_NE(run.peerExit, 0) << "rz kept a file yet said it succeeded, seed " << seed;
            }
        }
    }
}

// One byte in 10,000 and one in 100,000 damaged both ways, as lrzsz passes
// between its own sz and rz: the file arrives byte for byte, both ways.
TEST_F(ZmodemLrzsz, ANoisyLineStillDeliversTheFileBothWays) {
    for (const auto& c : serial::testing::kNoisyLines) {
        SCOPED_TRACE(c.errorRate);
        const std::string payload = RandomBytes(c.fileSize, 8);
        {
            Fresh();
            Write(Src() / "noisy.bin", payload);
            Relay relay({false, c.errorRate, 5});
            Run run = ReceiveFromSz(relay, {"noisy.bin"}, {}, nullptr, 4);
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(run.peerExit, 0);
            EXPECT_TRUE(Slurp(Dst() / "noisy.bin") == payload);
            EXPECT_GT(relay.Damaged(), 0u);
        }
        {
            Fresh();
            Write(Src() / "noisy.bin", payload);
            Relay relay({false, c.errorRate, 5});
            Run run = SendToRz(relay, {Src() / "noisy.bin"});
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(run.peerExit, 0);
            EXPECT_TRUE(Slurp(Dst() / "noisy.bin") == payload);
            EXPECT_GT(relay.Damaged(), 0u);
        }
    }
}

TEST_F(ZmodemLrzsz, PeerThatStopsMidTransferEndsInFailureWithoutTheFile) {
    // Stops sz once a quarter of the file has been stored.
    struct Stopper : ZmodemObserver {
        ChildOnTty** child = nullptr;
        bool stopped = false;
        void Notify(int, const ZmodemStatus& st) override {
            if (!stopped && st.percent >= 25 && *child) {
                (*child)->Stop();
                stopped = true;
            }
        }
        bool CancelRequested() override { return false; }
    } stopper;
    ChildOnTty* child = nullptr;
    stopper.child = &child;
    Relay relay({true, 0, 1});  // at 115200 the file takes seconds, so the stop lands mid-way
    Write(Src() / "long.bin", RandomBytes(200000, 5));
    Run run = ReceiveFromSz(relay, {"long.bin"}, {}, &stopper, 1, &child);
    EXPECT_TRUE(stopper.stopped);
    EXPECT_EQ(run.result, 1);
    EXPECT_FALSE(fs::exists(Dst() / "long.bin"));
    EXPECT_TRUE(Listing(Dst()).empty());  // the partial file is gone too
}

// Not run in CI (bench/port/linespeed.sh runs it): minutes of line time.
// The program's own engine with its own settings through a relay that
// keeps to the line's speed: each row's file arrives whole; the figure is
// the file's bytes a second over what the line carries (ten bits a byte).
TEST_F(ZmodemLrzsz, DISABLED_LineSpeedTable) {
    const struct {
        uint32_t baud;
        size_t size;
    } rows[] = {{9600, 100'000}, {2400, 8'000}, {19200, 100'000}};
    for (const auto& r : rows) {
        baud_ = r.baud;
        for (bool send : {true, false}) {
            SCOPED_TRACE(std::to_string(r.baud) + (send ? " send" : " receive"));
            Fresh();
            const std::string bytes = RandomBytes(r.size, r.baud);
            Write(Src() / "table.bin", bytes);
            Relay relay({.throttle = true});
            const auto start = std::chrono::steady_clock::now();
            const Run run = send ? SendToRz(relay, {Src() / "table.bin"})
                                 : ReceiveFromSz(relay, {"table.bin"}, {}, nullptr, 0);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const bool whole = run.result == 0 && Slurp(Dst() / "table.bin") == bytes;
            EXPECT_TRUE(whole);
            std::printf("ZMODEM program %-7s %6u baud %7zu bytes %6.1f s efficiency %.2f %s\n",
                        send ? "send" : "receive", r.baud, r.size, seconds, r.size / seconds / (r.baud / 10.0),
                        whole ? "whole" : "FAILED");
            std::fflush(stdout);
        }
    }
}

}  // namespace
