#pragma once
// The prompt group every model shows while it waits for its instrument to
// answer: what is looked for on which port, the speed tried, the time used
// of the wait's limit and a Cancel button; popped however the wait ends.
// The bar moves whenever the port's waits let the window answer, so a model
// needs no calls of its own for it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "nerabell/core/interfaces.h"

namespace nerabell {

class OldDevices;

class InstrumentWait {
public:
    // `what` names the instrument and its port ("Corvale Q on COM7");
    // `cancel` answers the Cancel button (none without it).
    InstrumentWait(IPrompt* prompt, const std::string& what, IResponse* cancel, std::chrono::seconds limit);
    // For a model: its name and port, its Cancel.
    InstrumentWait(OldDevices& model, std::chrono::seconds limit);
    ~InstrumentWait();
    InstrumentWait(const InstrumentWait&) = delete;
    InstrumentWait& operator=(const InstrumentWait&) = delete;

    // Shows the speed tried now, then lets the window answer, so that a
    // Cancel pressed meanwhile is seen before the next try.
    void Trying(uint32_t baud);

private:
    void ShowTimeUsed();

    IPrompt* prompt_;
    std::chrono::seconds limit_;
    std::chrono::steady_clock::time_point start_;
    std::thread::id owner_;
    PromptItem speedLine_ = 0, bar_ = 0;
    int64_t shownSeconds_ = -1;
    std::function<void()> outerPump_;
};

// The model's name and, on a serial link, its port: "HLQ22-2300 on COM7".
std::string WaitTarget(OldDevices& model);

}  // namespace nerabell
