// 20 MB by ZMODEM over a pseudo-terminal pair, the main program's engine and
// the communications library's ZModem class against lrzsz both ways, beside
// lrzsz against itself. Each run is one whole transfer, handshake included,
// timed until the sender has finished. The receiver's own end comes after
// the clock stops, since sz's closing "OO" is lost when it flushes its
// terminal and a receiver then waits out its time-out for it; so does the
// check of the received file (reading 40 MB would weigh on every case alike
// and pull the ratios towards 1). Compare the bytes_per_second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
#include "indep/zmodem/transportchannel.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/port/zmodem.h"
#include "platform/os/registry.h"
#include "platform/transport/fdtransport.h"
#include "platform/serial/testing/pty.h"

namespace {

namespace fs = std::filesystem;
using serial::testing::ChildOnTty;
using serial::testing::Relay;

constexpr size_t kSize = 20u << 20;

struct Folders {
    fs::path src, dst;
    Folders() {
        auto base = fs::temp_directory_path() / ("zmodem-bench-" + std::to_string(::getpid()));
        src = base / "src";
        dst = base / "dst";
        fs::remove_all(base);
        fs::create_directories(src);
        fs::create_directories(dst);
        std::mt19937 r(1);
        std::string bytes(kSize, '\0');
        for (auto& c : bytes)
            c = static_cast<char>(r());
        std::ofstream(src / "big.bin", std::ios::binary) << bytes;
    }
    ~Folders() { fs::remove_all(src.parent_path()); }
    void Clear() {
        fs::remove_all(dst);
        fs::create_directories(dst);
    }
};

Folders& Data() {
    static Folders f;
    return f;
}

void WaitForSpeech(const Relay& relay) {
    while (relay.PassedBtoA() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What sz sends in one run, and whether it all arrived.
struct Batch {
    std::vector<std::string> files;
    int64_t bytes;
    bool (*arrived)();
};

bool BigArrived() {
    std::ifstream a(Data().src / "big.bin", std::ios::binary), b(Data().dst / "big.bin", std::ios::binary);
    return a && b &&
           std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
}

const Batch& Big() {
    static const Batch b{{"big.bin"}, static_cast<int64_t>(kSize), &BigArrived};
    return b;
}

// 1,000 small files: what costs here is each file's handshake and its way to
// the disk, not the data.
constexpr int kSmallFiles = 1000;
constexpr size_t kSmallSize = 300;

bool SmallArrived();

const Batch& Small() {
    static const Batch b = [] {
        Batch made{{}, int64_t{kSmallFiles} * static_cast<int64_t>(kSmallSize), &SmallArrived};
        std::mt19937 r(2);
        for (int i = 0; i < kSmallFiles; ++i) {
            made.files.push_back("s" + std::to_string(10000 + i) + ".txt");
            std::string bytes(kSmallSize, '\0');
            for (auto& c : bytes)
                c = static_cast<char>('a' + r() % 26);
            std::ofstream(Data().src / made.files.back(), std::ios::binary) << bytes;
        }
        return made;
    }();
    return b;
}

bool SmallArrived() {
    for (const auto& name : Small().files) {
        std::error_code ec;
        if (fs::file_size(Data().dst / name, ec) != kSmallSize)
            return false;
    }
    return true;
}

// sz sending the batch on `tty` (with sz -8, whose subpackets grow to 8 KiB,
// when `eight`).
ChildOnTty Sz(const Batch& batch, int tty, bool eight = false) {
    std::vector<std::string> argv = {"sz", "-q"};
    if (eight)
        argv.push_back("-8");
    argv.insert(argv.end(), batch.files.begin(), batch.files.end());
    return ChildOnTty(argv, tty, Data().src.string());
}

// Stops the clock while `body` lets the receiver end.
template <class Body>
void Untimed(benchmark::State& state, Body body) {
    state.PauseTiming();
    body();
    state.ResumeTiming();
}

void Finish(benchmark::State& state, bool ok, int64_t bytes = static_cast<int64_t>(kSize)) {
    if (!ok)
        state.SkipWithError("transfer failed");
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_SzToRz(benchmark::State& state, const Batch& (*batch)()) {
    const Batch& b = batch();
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        ChildOnTty rz({"rz", "-q"}, relay.SlaveB(), Data().dst.string());
        WaitForSpeech(relay);
        ChildOnTty sz = Sz(b, relay.SlaveA());
        ok = sz.Wait() == 0 && ok;
        Untimed(state, [&] {
            rz.Kill();
            ok = b.arrived() && ok;
        });
    }
    Finish(state, ok, b.bytes);
}

void BM_OursToRz(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        auto port = transport::SerialTransport::Open(relay.PathA());
        port->Device().Configure({115200, 8, serial::Parity::None, 1, serial::FlowControl::None});
        ChildOnTty rz({"rz", "-q"}, relay.SlaveB(), Data().dst.string());
        WaitForSpeech(relay);
        transport::WaitContext waits;
        zmodem::TransportChannel channel(*port, waits);
        zmodem::ZmodemSession session(channel);
        ok = zmodem::ZmodemSendFiles(session, {Data().src / "big.bin"}) == 0 && ok;
        Untimed(state, [&] { ok = rz.Wait() == 0 && BigArrived() && ok; });
    }
    Finish(state, ok);
}

// One receive from sz per run: `start` opens our side of the relay (side A)
// before sz starts and gives what receives, run on its own thread.
template <class Start>
void FromSz(benchmark::State& state, const Batch& b, bool eight, Start start) {
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        auto receive = start(relay);
        ChildOnTty sz = Sz(b, relay.SlaveB(), eight);
        WaitForSpeech(relay);
        int result = -1;
        std::thread receiver([&] { result = receive(); });
        ok = sz.Wait() == 0 && ok;
        Untimed(state, [&] {
            receiver.join();
            ok = result == 0 && b.arrived() && ok;
        });
    }
    Finish(state, ok, b.bytes);
}

// Argument 1: sz -8.
void BM_SzToOurs(benchmark::State& state, const Batch& (*batch)()) {
    FromSz(state, batch(), state.range(0) == 1, [](Relay& relay) {
        struct Side {
            std::unique_ptr<transport::SerialTransport> port;
            transport::WaitContext waits;
            std::unique_ptr<zmodem::TransportChannel> channel;
            std::unique_ptr<zmodem::ZmodemSession> session;
        };
        auto side = std::make_shared<Side>();
        side->port = transport::SerialTransport::Open(relay.PathA());
        side->port->Device().Configure({115200, 8, serial::Parity::None, 1, serial::FlowControl::None});
        side->channel = std::make_unique<zmodem::TransportChannel>(*side->port, side->waits);
        side->session = std::make_unique<zmodem::ZmodemSession>(*side->channel);
        return [side] { return zmodem::ZmodemReceive(*side->session, Data().dst); };
    });
}

// The library's class opens its port through the port wrapper: COM30 is
// side A of the relay, in a settings folder of the benchmark's own.
nerabell::port::PortHandle OpenLibraryPort(const Relay& relay) {
    static const fs::path config = [] {
        auto dir = fs::temp_directory_path() / ("zmodem-bench-config-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        nerabell::port::PortLibInit();
        return dir;
    }();
    os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM30", os::RegValue::Text(relay.PathA()));
    nerabell::port::PortSettings s;
    s.portIndex = 29;
    s.baud = 115200;
    s.parity = nerabell::port::kParityNone;
    s.stopBits = nerabell::port::kStopOne;
    return nerabell::port::PortOpen(&s);
}

void BM_LibraryToRz(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        auto port = OpenLibraryPort(relay);
        ChildOnTty rz({"rz", "-q"}, relay.SlaveB(), Data().dst.string());
        WaitForSpeech(relay);
        nerabell::port::ZModem z;
        z.Begin(port, {});
        ok = port && z.SendFiles({Data().src / "big.bin"}) == 0 && ok;
        Untimed(state, [&] { ok = rz.Wait() == 0 && BigArrived() && ok; });
        nerabell::port::PortClose(port);
    }
    Finish(state, ok);
}

void BM_SzToLibrary(benchmark::State& state, const Batch& (*batch)()) {
    FromSz(state, batch(), false, [](Relay& relay) {
        auto port = OpenLibraryPort(relay);
        return [port] {
            nerabell::port::ZModem z;
            z.Begin(port, Data().dst);
            const int r = port ? z.ReceiveFiles() : -1;
            nerabell::port::PortClose(port);
            return r;
        };
    });
}

BENCHMARK_CAPTURE(BM_SzToRz, big, &Big)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OursToRz)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToOurs, big, &Big)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LibraryToRz)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToLibrary, big, &Big)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// A batch of small files: compare the real times.
BENCHMARK_CAPTURE(BM_SzToRz, small_files, &Small)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToOurs, small_files, &Small)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToLibrary, small_files, &Small)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
