// How soon Cancel ends a Connect that waits for a silent instrument, for each
// model whose wait shows a Cancel: the model's Connect runs on its own thread
// against a pseudo-terminal nobody answers; once the model has shown the speed
// it tries and written its query after it (so it now waits for the answer),
// Cancel is pressed on its prompt, as the window's button does, and the wall
// time until Connect returns is taken. Each model reports the median and the
// most of its runs in milliseconds; the goal is a quarter of a second.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nerabell/models/models.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/devices.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/port/portwrapper.h"
#include "platform/com/bstr.h"
#include "platform/os/registry.h"
#include "platform/serial/testing/pty.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kCancelBenchCom = 7;

// The line nobody answers and a configuration of the bench's own, made once.
struct CancelBenchLine {
    CancelBenchLine() {
        const fs::path config = fs::temp_directory_path() / ("orbelle-cancel-bench-" + std::to_string(::getpid()));
        fs::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        nerabell::port::PortLibInit();
        os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCancelBenchCom),
                                    os::RegValue::Text(silent.SlavePath()));
    }
    serial::testing::PtyPair silent;
};

CancelBenchLine& SilentLine() {
    static CancelBenchLine line;
    return line;
}

// Throws away what the models wrote so far.
void DrainSilentLine(int master) {
    char sink[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && ::read(master, sink, sizeof sink) > 0) {
    }
}

// Until the model writes to the line; false when it wrote nothing for long.
bool AwaitWrite(int master) {
    pollfd p{master, POLLIN, 0};
    return ::poll(&p, 1, 60000) > 0 && (p.revents & POLLIN);
}

nerabell::Devices* FindModel(const std::string& name) {
    for (nerabell::Devices* model : nerabell::ModelTable()) {
        model->Initialize(nullptr, u"\\Devices");
        com::Bstr shown;
        if (SUCCEEDED(model->DirectoryFace()->GetName(shown.Out())) && com::WideToUtf8(shown.View()) == name)
            return model;
        model->Terminate();
    }
    return nullptr;
}

void BM_CancelWhileWaiting(benchmark::State& state, const std::string& name) {
    CancelBenchLine& line = SilentLine();
    os::UserRegistry().SetValue("Software\\TRAVEK\\Nerabell v3\\" + name, "Port",
                                os::RegValue::Text(std::to_string(kCancelBenchCom)));
    nerabell::Devices* model = FindModel(name);
    if (!model) {
        state.SkipWithError(("no model " + name).c_str());
        return;
    }
    model->DeviceFace()->SetPort(kCancelBenchCom);
    // A serial cable at 9600 baud, 8N1, as the window sets it from the
    // stored settings (some models start on another link).
    model->DeviceFace()->SetCommSettings(static_cast<int32_t>(nerabell::kDefaultSettingsWord));
    std::vector<double> ms;
    HRESULT lastResult = S_OK;
    for (auto _ : state) {
        simdev::FakePrompt prompt;
        std::mutex mutex;
        std::condition_variable changed;
        bool trying = false, returned = false;
        Steady::time_point end;
        // Synchronous with the model: what it wrote before this try is gone,
        // so the next bytes on the line are this try's query.
        prompt.OnLine([&](const std::string& text) {
            if (text.find("Trying ") == std::string::npos)
                return;
            DrainSilentLine(line.silent.Master());
            std::lock_guard lock(mutex);
            trying = true;
            changed.notify_all();
        });
        model->Advise(&prompt);
        nerabell::ClearCancel();
        std::thread connect([&] {
            const HRESULT hr = model->DeviceFace()->Connect();
            std::lock_guard lock(mutex);
            end = Steady::now();
            returned = true;
            lastResult = hr;
            changed.notify_all();
        });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return trying || returned; });
        }
        bool returnedEarly = false;
        {
            std::lock_guard lock(mutex);
            returnedEarly = returned;
        }
        const bool waiting = !returnedEarly && AwaitWrite(line.silent.Master());
        const Steady::time_point start = Steady::now();
        prompt.Press(nerabell::prompt::kRespondCancel);
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return returned; });
        }
        connect.join();
        model->DeviceFace()->Disconnect();
        model->Advise(nullptr);
        if (!waiting) {
            std::string log;
            for (const std::string& l : prompt.Log())
                log += " | " + l;
            state.SkipWithError((name + (returned && !trying ? ": Connect returned " + std::to_string(lastResult) +
                                                                   " before it tried a speed"
                                                             : ": nothing written after the speed was shown") +
                                 log)
                                    .c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
    }
    model->Terminate();
    nerabell::ClearCancel();
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    state.counters["median_ms"] = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    state.counters["max_ms"] = ms.back();
    state.counters["runs"] = static_cast<double>(n);
    state.SetLabel(lastResult == E_ABORT ? "E_ABORT" : "result " + std::to_string(static_cast<long>(lastResult)));
}

const bool kCancelBenchRegistered = [] {
    for (const char* name : {"Corvale", "ZEZ3-AV", "Corvale Q", "HalvorJ", "HalvorK Series", "HalvorE Series",
                             "ZID4-AR", "Pellion Receiver", "HLQ22-2300"})
        benchmark::RegisterBenchmark(("BM_CancelWhileWaiting/" + std::string(name)).c_str(), BM_CancelWhileWaiting,
                                     std::string(name))
            ->UseManualTime()
            ->Iterations(15)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
