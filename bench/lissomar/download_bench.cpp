// The download engine over a socket pair against the socket itself: a
// receiver's stream of transfer blocks (built beforehand) is taken by the
// engine, whose transfer phase (state 1 until the last byte is written:
// logs found and checked, the file written) is timed; beside it the same stream read raw from a
// socket pair. Compare the bytes_per_second.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "lissomar/core/download.h"
#include "lissomar/testing/simreceiver.h"
#include "platform/transport/rfcommtransport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kSize = 20u << 20;
constexpr size_t kBlock = 1024;

std::string Pattern() {
    std::string s(kSize, '\0');
    std::mt19937 r(1);
    for (char& c : s)
        c = static_cast<char>(r());
    return s;
}

const std::string& Data() {
    static const std::string data = Pattern();
    return data;
}

// The transfer blocks of the file, as the receiver sends them.
const std::string& Stream() {
    static const std::string stream = [] {
        std::string s;
        for (size_t i = 0; i * kBlock < kSize; ++i)
            s += lissomar::testing::MakeBlockLog(static_cast<uint32_t>(i),
                                                 std::string_view(Data()).substr(i * kBlock, kBlock));
        return s;
    }();
    return stream;
}

void BM_RawSocket(benchmark::State& state) {
    const std::string& stream = Stream();
    for (auto _ : state) {
        int fd[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
        const auto start = Clock::now();
        std::thread sender([&] {
            for (size_t at = 0; at < stream.size(); at += 1064)
                ::send(fd[1], stream.data() + at, std::min<size_t>(1064, stream.size() - at), MSG_NOSIGNAL);
            ::shutdown(fd[1], SHUT_WR);
        });
        std::string sink(65536, '\0');
        size_t got = 0;
        for (ssize_t n; (n = ::recv(fd[0], sink.data(), sink.size(), 0)) > 0;)
            got += static_cast<size_t>(n);
        sender.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(got);
        ::close(fd[0]);
        ::close(fd[1]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_RawSocket)->UseManualTime()->Unit(benchmark::kMillisecond);

// The receiver's side of one download with the blocks built beforehand, so
// that the time is the engine's: answers the file commands, then sends the
// stream as fast as the socket takes it.
void ServeDownload(int fd, const std::string& stream) {
    std::string line;
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        line.push_back(c);
        if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)
            continue;
        if (line.rfind("currentfile ", 0) == 0) {
            const std::string answer = lissomar::testing::MakeLog(1, "OK");
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        } else if (line == "log filehdrb\r\n") {
            std::string message(16, '\0');
            const auto size = static_cast<uint32_t>(kSize);
            std::memcpy(message.data() + 12, &size, 4);
            const std::string header = lissomar::testing::MakeLog(147, message);
            ::send(fd, header.data(), header.size(), MSG_NOSIGNAL);
        } else if (line == "log filetransferb\r\n") {
            for (size_t at = 0; at < stream.size(); at += 1064)
                ::send(fd, stream.data() + at, std::min<size_t>(1064, stream.size() - at), MSG_NOSIGNAL);
        } else if (line == "currentfile\r\n") {
            return;
        }
        line.clear();
    }
}

void BM_Download(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("lissomar-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string& stream = Stream();
    for (auto _ : state) {
        int fd[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
        std::thread receiver([&] { ServeDownload(fd[1], stream); });
        transport::RfcommTransport t(fd[0]);
        transport::WaitContext waits;
        lissomar::ReceiverLink link(t, waits, lissomar::LinkKind::Bluetooth);
        lissomar::DownloadEngine engine;
        engine.Start(link, folder.string(), "BIG.GPS");
        engine.WaitUntil([](const lissomar::DownloadState& s) { return s.state != lissomar::kStarting; },
                         waits, transport::Deadline::Never());
        const auto start = Clock::now();
        // Until the last byte is written; the file's flush to disk and the
        // closing command (a fixed cost per file) come after.
        engine.WaitUntil([](const lissomar::DownloadState& s) { return s.percent == 100 || s.Ended(); },
                         waits, transport::Deadline::Never());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const auto end = engine.WaitUntil([](const lissomar::DownloadState& s) { return s.Ended(); }, waits,
                                           transport::Deadline::Never());
        engine.Join();
        receiver.join();
        if (end.error != lissomar::kNoError)
            state.SkipWithError("the download failed");
        fs::remove(folder / "BIG.GPS");
        ::close(fd[0]);
        ::close(fd[1]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    fs::remove_all(folder);
}
BENCHMARK(BM_Download)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
