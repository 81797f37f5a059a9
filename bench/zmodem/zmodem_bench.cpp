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

bool Received() {
    std::ifstream a(Data().src / "big.bin", std::ios::binary), b(Data().dst / "big.bin", std::ios::binary);
    return a && b &&
           std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
}

// Stops the clock while `body` lets the receiver end.
template <class Body>
void Untimed(benchmark::State& state, Body body) {
    state.PauseTiming();
    body();
    state.ResumeTiming();
}

void Finish(benchmark::State& state, bool ok) {
    if (!ok)
        state.SkipWithError("transfer failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_SzToRz(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        ChildOnTty rz({"rz", "-q"}, relay.SlaveB(), Data().dst.string());
        WaitForSpeech(relay);
        ChildOnTty sz({"sz", "-q", "big.bin"}, relay.SlaveA(), Data().src.string());
        ok = sz.Wait() == 0 && ok;
        Untimed(state, [&] {
            rz.Kill();
            ok = Received() && ok;
        });
    }
    Finish(state, ok);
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
        Untimed(state, [&] { ok = rz.Wait() == 0 && Received() && ok; });
    }
    Finish(state, ok);
}

// Argument 1: sz -8, whose subpackets grow to 8 KiB.
void BM_SzToOurs(benchmark::State& state) {
    std::vector<std::string> argv = {"sz", "-q", "big.bin"};
    if (state.range(0) == 1)
        argv.insert(argv.begin() + 1, "-8");
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        auto port = transport::SerialTransport::Open(relay.PathA());
        port->Device().Configure({115200, 8, serial::Parity::None, 1, serial::FlowControl::None});
        ChildOnTty sz(argv, relay.SlaveB(), Data().src.string());
        WaitForSpeech(relay);
        transport::WaitContext waits;
        zmodem::TransportChannel channel(*port, waits);
        zmodem::ZmodemSession session(channel);
        int result = -1;
        std::thread receiver([&] { result = zmodem::ZmodemReceive(session, Data().dst); });
        ok = sz.Wait() == 0 && ok;
        Untimed(state, [&] {
            receiver.join();
            ok = result == 0 && Received() && ok;
        });
    }
    Finish(state, ok);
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
        Untimed(state, [&] { ok = rz.Wait() == 0 && Received() && ok; });
        nerabell::port::PortClose(port);
    }
    Finish(state, ok);
}

void BM_SzToLibrary(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        Data().Clear();
        Relay relay;
        auto port = OpenLibraryPort(relay);
        ChildOnTty sz({"sz", "-q", "big.bin"}, relay.SlaveB(), Data().src.string());
        WaitForSpeech(relay);
        nerabell::port::ZModem z;
        z.Begin(port, Data().dst);
        int result = -1;
        std::thread receiver([&] { result = z.ReceiveFiles(); });
        ok = port && sz.Wait() == 0 && ok;
        Untimed(state, [&] {
            receiver.join();
            ok = result == 0 && Received() && ok;
        });
        nerabell::port::PortClose(port);
    }
    Finish(state, ok);
}

BENCHMARK(BM_SzToRz)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OursToRz)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SzToOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LibraryToRz)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SzToLibrary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
