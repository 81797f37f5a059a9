// ZMODEM over a pseudo-terminal pair, the main program's engine and the
// communications library's ZModem class against lrzsz both ways, beside
// lrzsz against itself: 20 MB in one file, and a batch of 1,000 small files.
// Each run is one whole transfer, handshake included, timed until the sender
// has finished. The receiver's own end comes after the clock stops, since
// sz's closing "OO" is lost when it flushes its terminal and a receiver then
// waits out its time-out for it; so does the check of the received files
// (reading 40 MB would weigh on every case alike and pull the ratios towards
// 1), and so does emptying the receive folder before a run (deleting files a
// receiver has synced costs the file system seconds, files left in the cache
// next to nothing). Then XMODEM-1K, the library's class against sx and rx.
// Compare the bytes_per_second.
//
// Side B of the relay is the peer, side A the side measured: ours, or
// lrzsz in the cases that give the figure to compare with (sz to rz with
// argument 0 for our senders, with 1 for our receivers). Given four
// processors or more, the relay's thread, the peer and the side measured
// each run on processors of their own, as a peer on another machine would:
// no party's work slows another's.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cctype>
#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "nerabell/port/xmodem.h"
#include "nerabell/port/zmodem.h"
#include "platform/os/registry.h"
#include "platform/transport/fdtransport.h"
#include "platform/serial/testing/pty.h"

namespace {

namespace fs = std::filesystem;
using serial::testing::ChildOnTty;
using serial::testing::Relay;

// From the environment, for runs over a noisy line (noisy.sh): the share
// of bytes the relay damages each way, its seed, the big file's MiB and
// the batch's file count, and the runs of each case.
double Setting(const char* name, double otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : otherwise;
}
const double kNoise = Setting("ZMODEM_BENCH_NOISE", 0);
const auto kSeed = static_cast<uint32_t>(Setting("ZMODEM_BENCH_SEED", 1));
const size_t kSize = static_cast<size_t>(Setting("ZMODEM_BENCH_MIB", 20)) << 20;
const auto kIterations = static_cast<benchmark::IterationCount>(Setting("ZMODEM_BENCH_ITERATIONS", 3));
constexpr size_t kXSize = 2u << 20;  // a whole number of 1 KiB blocks: nothing padded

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
        std::ofstream(src / "x.bin", std::ios::binary) << bytes.substr(0, kXSize);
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

struct Processors {
    cpu_set_t relay, peer, measured;
};

// The processors the benchmark was given: the first for the relay, the
// second for the peer, the rest for the side measured, where the main
// thread goes at once (and with it every thread it starts).
const Processors& Split() {
    static const Processors split = [] {
        cpu_set_t all;
        CPU_ZERO(&all);
        ::sched_getaffinity(0, sizeof all, &all);
        Processors made{all, all, all};
        if (CPU_COUNT(&all) >= 4) {
            CPU_ZERO(&made.relay);
            CPU_ZERO(&made.peer);
            CPU_ZERO(&made.measured);
            int seen = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (!CPU_ISSET(cpu, &all))
                    continue;
                CPU_SET(cpu, seen == 0 ? &made.relay : seen == 1 ? &made.peer : &made.measured);
                ++seen;
            }
        }
        ::sched_setaffinity(0, sizeof made.measured, &made.measured);
        return made;
    }();
    return split;
}

// The calling thread runs on `cpus` while this lives; a thread or a child
// it starts meanwhile keeps them.
class RunOn {
public:
    explicit RunOn(const cpu_set_t& cpus) {
        ::sched_getaffinity(0, sizeof was_, &was_);
        ::sched_setaffinity(0, sizeof cpus, &cpus);
    }
    ~RunOn() { ::sched_setaffinity(0, sizeof was_, &was_); }
    RunOn(const RunOn&) = delete;
    RunOn& operator=(const RunOn&) = delete;

private:
    cpu_set_t was_;
};

std::unique_ptr<Relay> NewRelay() {
    RunOn on(Split().relay);
    return std::make_unique<Relay>(Relay::Options{false, kNoise, kSeed});
}

enum class Side { Measured, Peer };

// A program on the relay's side A (measured) or B (the peer), run in `folder`.
ChildOnTty OnSide(Side side, const Relay& relay, const std::vector<std::string>& argv, const fs::path& folder) {
    if (side == Side::Measured)
        return ChildOnTty(argv, relay.SlaveA(), folder.string());
    RunOn on(Split().peer);
    return ChildOnTty(argv, relay.SlaveB(), folder.string());
}

// Until the receiver on `side` has invited the sender.
void WaitForSpeech(const Relay& relay, Side side = Side::Peer) {
    while ((side == Side::Peer ? relay.PassedBtoA() : relay.PassedAtoB()) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What sz sends in one run, and whether it all arrived.
struct Batch {
    std::vector<std::string> files;
    int64_t bytes;
    bool (*arrived)();
};

// Whether `sent` arrived whole as `kept`.
bool Arrived(const std::string& sent, const std::string& kept) {
    std::ifstream a(Data().src / sent, std::ios::binary), b(Data().dst / kept, std::ios::binary);
    return a && b &&
           std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
}

bool BigArrived() { return Arrived("big.bin", "big.bin"); }
bool XArrived() { return Arrived("x.bin", "got.bin"); }

const Batch& Big() {
    static const Batch b{{"big.bin"}, static_cast<int64_t>(kSize), &BigArrived};
    return b;
}

// 1,000 small files: what costs here is each file's handshake and its way to
// the disk, not the data.
const int kSmallFiles = static_cast<int>(Setting("ZMODEM_BENCH_FILES", 1000));
constexpr size_t kSmallSize = 300;

bool SmallArrived();

const Batch& Small() {
    static const Batch b = [] {
        Batch made{{}, int64_t{kSmallFiles} * static_cast<int64_t>(kSmallSize), &SmallArrived};
        std::mt19937 r(2);
        for (int i = 0; i < kSmallFiles; ++i) {
            std::string name = "s";
            name += std::to_string(10000 + i);
            made.files.push_back(name + ".txt");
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

// sz sending the batch on `side` (with sz -8, whose subpackets grow to 8
// KiB, when `eight`).
ChildOnTty Sz(const Batch& batch, Side side, const Relay& relay, bool eight = false) {
    std::vector<std::string> argv = {"sz", "-q"};
    if (eight)
        argv.push_back("-8");
    argv.insert(argv.end(), batch.files.begin(), batch.files.end());
    return OnSide(side, relay, argv, Data().src);
}

ChildOnTty Rz(const Relay& relay, Side side = Side::Peer) { return OnSide(side, relay, {"rz", "-q"}, Data().dst); }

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

// Argument 0: sz is the side measured; 1: rz is.
void BM_SzToRz(benchmark::State& state, const Batch& (*batch)()) {
    const Batch& b = batch();
    const Side rzSide = state.range(0) == 0 ? Side::Peer : Side::Measured;
    bool ok = true;
    for (auto _ : state) {
        Untimed(state, [] { Data().Clear(); });
        auto relay = NewRelay();
        ChildOnTty rz = Rz(*relay, rzSide);
        WaitForSpeech(*relay, rzSide);
        ChildOnTty sz = Sz(b, rzSide == Side::Peer ? Side::Measured : Side::Peer, *relay);
        ok = sz.Wait() == 0 && ok;
        Untimed(state, [&] {
            rz.Kill();
            ok = b.arrived() && ok;
        });
    }
    Finish(state, ok, b.bytes);
}

// With ZMODEM_BENCH_TRACE set, what our side of each run reads and writes
// goes to that file, with the time since the run began: where a slow run's
// seconds went. Headers are named, data only counted.
class TraceFile {
public:
    static TraceFile* Get() {
        static TraceFile* made = [] {
            const char* path = std::getenv("ZMODEM_BENCH_TRACE");
            return path && *path ? new TraceFile(std::fopen(path, "w")) : nullptr;
        }();
        return made && made->file_ ? made : nullptr;
    }
    void Begin(const char* what) {
        start_ = std::chrono::steady_clock::now();
        std::fprintf(file_, "=== %s\n", what);
    }
    void Bytes(char way, const uint8_t* p, size_t n) {
        std::fprintf(file_, "%9.3f %c %5zu", Now(), way, n);
        static const char* const kTypes[] = {"RQINIT", "RINIT", "SINIT", "ACK",   "FILE",  "SKIP",  "NAK",
                                             "ABORT",  "FIN",   "RPOS",  "DATA",  "EOF",   "FERR",  "CRC",
                                             "CHALL",  "COMPL", "CAN",   "FREECNT", "COMMAND", "STDERR"};
        for (size_t i = 0; i + 4 < n; ++i) {
            if (p[i] != '*' || p[i + 1] != 0x18)
                continue;
            int type = -1;
            if (p[i + 2] == 'B' && i + 4 < n)
                type = (std::isxdigit(p[i + 3]) && std::isxdigit(p[i + 4]))
                           ? std::stoi(std::string(reinterpret_cast<const char*>(p + i + 3), 2), nullptr, 16)
                           : -1;
            else if (p[i + 2] == 'A' || p[i + 2] == 'C')
                type = p[i + 3];
            std::fprintf(file_, " %s", type >= 0 && type < 20 ? kTypes[type] : "?hdr");
        }
        for (size_t i = 0; i + 1 < n; ++i)
            if (p[i] == 0x18 && p[i + 1] >= 'h' && p[i + 1] <= 'k')
                std::fprintf(file_, " .%c", "EGQW"[p[i + 1] - 'h']);
        if (way == '<' && n <= 48) {  // an answer: its bytes
            std::fputs("  |", file_);
            for (size_t i = 0; i < n; ++i)
                std::fprintf(file_, std::isprint(p[i]) ? "%c" : "\\x%02x", p[i]);
        }
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    void Quiet(long waitedMs) {
        std::fprintf(file_, "%9.3f - quiet %ld ms\n", Now(), waitedMs);
        std::fflush(file_);
    }

private:
    explicit TraceFile(std::FILE* f) : file_(f) {}
    double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    std::FILE* file_;
    std::chrono::steady_clock::time_point start_;
};

// The engine's channel, traced.
class TracedChannel final : public zmodem::Channel {
public:
    explicit TracedChannel(zmodem::Channel& inner) : inner_(inner) {}
    zmodem::IoStatus Read(uint8_t* b, size_t max, size_t* got, std::chrono::milliseconds wait) override {
        const zmodem::IoStatus r = inner_.Read(b, max, got, wait);
        if (*got)
            TraceFile::Get()->Bytes('<', b, *got);
        else if (wait.count() >= 100)
            TraceFile::Get()->Quiet(static_cast<long>(wait.count()));
        return r;
    }
    zmodem::IoStatus Write(const uint8_t* d, size_t n) override {
        TraceFile::Get()->Bytes('>', d, n);
        return inner_.Write(d, n);
    }
    zmodem::IoStatus Drain() override { return inner_.Drain(); }
    void PurgeInput() override { inner_.PurgeInput(); }
    std::optional<size_t> Unsent() override { return inner_.Unsent(); }
    uint32_t Baud() const override { return inner_.Baud(); }
    os::Clock& Clock() const override { return inner_.Clock(); }

private:
    zmodem::Channel& inner_;
};

// The channel the engine runs on: `line`, traced when a trace was asked for.
zmodem::Channel& Traced(zmodem::Channel& line, std::unique_ptr<TracedChannel>& holder, const char* what) {
    if (!TraceFile::Get())
        return line;
    TraceFile::Get()->Begin(what);
    holder = std::make_unique<TracedChannel>(line);
    return *holder;
}

// The library's class with its link traced.
class TracedZModem final : public nerabell::port::ZModem {
protected:
    int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) override {
        const int32_t n = ZModem::LinkRead(buffer, max, timeoutMs);
        if (TraceFile::Get() && n > 0)
            TraceFile::Get()->Bytes('<', buffer, static_cast<size_t>(n));
        else if (TraceFile::Get() && timeoutMs >= 100)
            TraceFile::Get()->Quiet(timeoutMs);
        return n;
    }
    int32_t LinkWrite(const uint8_t* data, int32_t length) override {
        if (TraceFile::Get())
            TraceFile::Get()->Bytes('>', data, static_cast<size_t>(length));
        return ZModem::LinkWrite(data, length);
    }
};

// The batch's paths, for a sender of ours.
std::vector<fs::path> Paths(const Batch& b) {
    std::vector<fs::path> paths;
    for (const auto& name : b.files)
        paths.push_back(Data().src / name);
    return paths;
}

// One send to rz per run: `start` opens our side of the relay (side A)
// before rz starts and gives what sends the paths.
template <class Start>
void ToRz(benchmark::State& state, const Batch& b, Start start) {
    const std::vector<fs::path> paths = Paths(b);
    bool ok = true;
    for (auto _ : state) {
        Untimed(state, [] { Data().Clear(); });
        auto relay = NewRelay();
        auto send = start(*relay);
        ChildOnTty rz = Rz(*relay);
        WaitForSpeech(*relay);
        ok = send(paths) == 0 && ok;
        Untimed(state, [&] { ok = rz.Wait() == 0 && b.arrived() && ok; });
    }
    Finish(state, ok, b.bytes);
}

void BM_OursToRz(benchmark::State& state, const Batch& (*batch)()) {
    ToRz(state, batch(), [](Relay& relay) {
        std::shared_ptr<transport::SerialTransport> port = transport::SerialTransport::Open(relay.PathA());
        port->Device().Configure({115200, 8, serial::Parity::None, 1, serial::FlowControl::None});
        return [port](const std::vector<fs::path>& paths) {
            transport::WaitContext waits;
            zmodem::TransportChannel line(*port, waits);
            std::unique_ptr<TracedChannel> traced;
            zmodem::ZmodemSession session(Traced(line, traced, "ours sends"));
            return zmodem::ZmodemSendFiles(session, paths);
        };
    });
}

// One receive from sz per run: `start` opens our side of the relay (side A)
// before sz starts and gives what receives, run on its own thread.
template <class Start>
void FromSz(benchmark::State& state, const Batch& b, bool eight, Start start) {
    bool ok = true;
    for (auto _ : state) {
        Untimed(state, [] { Data().Clear(); });
        auto relay = NewRelay();
        auto receive = start(*relay);
        ChildOnTty sz = Sz(b, Side::Peer, *relay, eight);
        WaitForSpeech(*relay);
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
            std::unique_ptr<TracedChannel> traced;
            std::unique_ptr<zmodem::ZmodemSession> session;
        };
        auto side = std::make_shared<Side>();
        side->port = transport::SerialTransport::Open(relay.PathA());
        side->port->Device().Configure({115200, 8, serial::Parity::None, 1, serial::FlowControl::None});
        side->channel = std::make_unique<zmodem::TransportChannel>(*side->port, side->waits);
        side->session =
            std::make_unique<zmodem::ZmodemSession>(Traced(*side->channel, side->traced, "ours receives"));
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

void BM_LibraryToRz(benchmark::State& state, const Batch& (*batch)()) {
    ToRz(state, batch(), [](Relay& relay) {
        std::shared_ptr<void> port(OpenLibraryPort(relay), [](void* h) {
            nerabell::port::PortClose(static_cast<nerabell::port::PortHandle>(h));
        });
        return [port](const std::vector<fs::path>& paths) {
            if (TraceFile::Get())
                TraceFile::Get()->Begin("library sends");
            TracedZModem z;
            z.Begin(static_cast<nerabell::port::PortHandle>(port.get()), {});
            return port && z.SendFiles(paths) == nerabell::port::ZModem::kDone ? 0 : 1;
        };
    });
}

void BM_SzToLibrary(benchmark::State& state, const Batch& (*batch)()) {
    FromSz(state, batch(), false, [](Relay& relay) {
        auto port = OpenLibraryPort(relay);
        return [port] {
            if (TraceFile::Get())
                TraceFile::Get()->Begin("library receives");
            TracedZModem z;
            z.Begin(port, Data().dst);
            const int r = port ? z.ReceiveFiles() : -1;
            nerabell::port::PortClose(port);
            return r;
        };
    });
}

// XMODEM-1K, a 2 MiB file (XMODEM waits for an answer to every block) one
// way per run, the receiver asking for the CRC. sx
// drops what comes before it has set its terminal up, and a receiver asks
// again only after seconds: the receiver starts once sx waits in a read of
// its terminal, and the clock starts with the receiver.
void AwaitReading(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int tries = 0; tries < 5000; ++tries) {
        std::ifstream f(path);
        std::string call, fd;
        if (f >> call >> fd && call == "0" && fd == "0x0")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ChildOnTty Sx(Side side, const Relay& relay) {
    ChildOnTty sx = OnSide(side, relay, {"sx", "-q", "-k", "x.bin"}, Data().src);
    AwaitReading(sx.Pid());
    return sx;
}

// rx behind socat: rx empties its terminal's queues as it exits, which on a
// pseudo-terminal can drop its last ACK before the relay has read it (and
// its sender then waits out its time-outs); socat's own queues are a socket
// pair. Every case is timed until the sender has ended.
ChildOnTty Rx(const Relay& relay) {
    return OnSide(Side::Peer, relay, {"socat", "STDIO,raw,echo=0", "EXEC:rx -q -c got.bin"}, Data().dst);
}

// One XMODEM transfer per run on a fresh line: `body` sets its side up,
// starts the clock and says whether the file arrived.
template <class Body>
void XmodemRuns(benchmark::State& state, Body body) {
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        Data().Clear();
        auto relay = NewRelay();
        ok = body(*relay) && ok;
    }
    Finish(state, ok, kXSize);
}

void BM_SxToRx(benchmark::State& state) {
    XmodemRuns(state, [&](Relay& relay) {
        ChildOnTty sx = Sx(Side::Measured, relay);
        state.ResumeTiming();
        ChildOnTty rx = Rx(relay);
        bool ok = sx.Wait() == 0;
        Untimed(state, [&] { ok = rx.Wait() == 0 && XArrived() && ok; });
        return ok;
    });
}

void BM_SxToLibrary(benchmark::State& state) {
    XmodemRuns(state, [&](Relay& relay) {
        auto port = OpenLibraryPort(relay);
        ChildOnTty sx = Sx(Side::Peer, relay);
        nerabell::port::XModem x;
        x.Begin(port);
        state.ResumeTiming();
        int result = -1;
        std::thread receiver([&] { result = x.ReceiveFile(Data().dst / "got.bin"); });
        bool ok = sx.Wait() == 0;
        Untimed(state, [&] {
            receiver.join();
            ok = port && result == nerabell::port::XModem::kDone && XArrived() && ok;
            nerabell::port::PortClose(port);
        });
        return ok;
    });
}

void BM_LibraryToRx(benchmark::State& state) {
    XmodemRuns(state, [&](Relay& relay) {
        auto port = OpenLibraryPort(relay);
        nerabell::port::XModem::Options o;
        o.blockSize = 1024;
        nerabell::port::XModem x(o);
        x.Begin(port);
        state.ResumeTiming();
        ChildOnTty rx = Rx(relay);
        bool ok = port && x.SendFile(Data().src / "x.bin") == nerabell::port::XModem::kDone;
        Untimed(state, [&] {
            ok = rx.Wait() == 0 && XArrived() && ok;
            nerabell::port::PortClose(port);
        });
        return ok;
    });
}

BENCHMARK_CAPTURE(BM_SzToRz, big, &Big)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_OursToRz, big, &Big)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToOurs, big, &Big)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_LibraryToRz, big, &Big)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToLibrary, big, &Big)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
// A batch of small files: compare the real times.
BENCHMARK_CAPTURE(BM_SzToRz, small_files, &Small)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToOurs, small_files, &Small)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_SzToLibrary, small_files, &Small)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_OursToRz, small_files, &Small)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK_CAPTURE(BM_LibraryToRz, small_files, &Small)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_SxToRx)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_SxToLibrary)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_LibraryToRx)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();

}  // namespace
