// The main program started as a process, as a user starts it, on a project
// up to its first painted polar sky plot: the time from the launch to the
// paint, and the process's peak resident memory. The program's own
// first-paint hook (ORBELLE_FIRST_PAINT_FD) opens the plot once the project
// is open, reports the paint on a pipe and closes the program. Run under a
// display (xvfb-run) without a window manager.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "bench/trelvun/benchprojects.h"

extern char** environ;

namespace {

using namespace benchtrelvun;
using Clock = std::chrono::steady_clock;

// The descriptor the program writes to; far above what it opens before.
constexpr int kProbeFd = 200;
constexpr int kGiveUpMilliseconds = 60000;

struct Start {
    double painted = 0;  // seconds from the launch to the paint
    double ended = 0;    // seconds from the launch to the process's end
    double peakMiB = 0;  // peak resident set
};

Start Launch(const fs::path& project) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kProbeFd);
    const std::string log = (Home() / "trelvun.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env{"ORBELLE_FIRST_PAINT_FD=" + std::to_string(kProbeFd)};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 23) != "ORBELLE_FIRST_PAINT_FD=") env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ORBELLE_BENCH_PROGRAM, argument = project.string();
    char* argv[] = {program.data(), argument.data(), nullptr};

    const Clock::time_point launched = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("the program did not start: " + program);
    }
    pollfd wait{pipeFds[0], POLLIN, 0};
    char line[16] = {};
    const bool painted = ::poll(&wait, 1, kGiveUpMilliseconds) == 1 && ::read(pipeFds[0], line, sizeof line) == 8;
    const Clock::time_point paintedAt = Clock::now();
    ::close(pipeFds[0]);
    if (!painted) ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const Clock::time_point ended = Clock::now();
    if (!painted) throw std::runtime_error("the program did not paint its polar plot; see " + log);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the program did not end well");
    return {std::chrono::duration<double>(paintedAt - launched).count(),
            std::chrono::duration<double>(ended - launched).count(), usage.ru_maxrss / 1024.0};
}

void BM_ProcessStartToFirstPolarPlot(benchmark::State& state, fs::path (*project)()) {
    const fs::path path = project();
    // The first start of a home sets up its folders and settings; a user's
    // start after that is what is measured.
    static bool warm = false;
    Start last;
    try {
        if (!warm) Launch(path);
        warm = true;
        for (auto _ : state) {
            last = Launch(path);
            state.SetIterationTime(last.painted);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["peak MiB"] = last.peakMiB;
    state.counters["exit ms"] = last.ended * 1000;
}
BENCHMARK_CAPTURE(BM_ProcessStartToFirstPolarPlot, sample, &SampleCopy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9);
BENCHMARK_CAPTURE(BM_ProcessStartToFirstPolarPlot, week, &WeekProject)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9);

}  // namespace
