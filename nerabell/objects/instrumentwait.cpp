/*
 * Keeps a prompt group on screen while a model waits for its instrument, and moves its bar from
 * inside the port's message pump. The constructor pushes the group and puts its own pump in front
 * of the one installed before; each pump call then runs the old pump and, on the constructing
 * thread, updates the seconds used. The destructor undoes both, so nested waits must end in the
 * reverse order of their start. With a null prompt nothing is pushed or installed.
 */
#include "nerabell/objects/instrumentwait.h"

#include <algorithm>

#include "nerabell/core/settingsword.h"
#include "nerabell/core/strings.h"
#include "nerabell/objects/devices.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/portwrapper.h"
#include "platform/com/bstr.h"
#include "platform/os/clock.h"
#include "platform/serial/portlist.h"

namespace nerabell {

namespace {

constexpr int32_t kTextWaitConnecting = 250;

}  // namespace

InstrumentWait::InstrumentWait(IPrompt* prompt, const std::string& what, IResponse* cancel,
                               std::chrono::seconds limit)
    : prompt_(prompt), limit_(limit), start_(os::CurrentClock().Monotonic()) {
    if (!prompt_)
        return;
    prompt_->AddRef();
    prompt_->PushPlace();
    prompt_->Clear();
    prompt_->SetTitle(com::Bstr(LoadBstr(kTextWaitConnecting)).Get());
    const std::string line = "Searching for " + (what.empty() ? std::string("the instrument") : what);
    prompt_->AddText(com::Utf8ToWide(line).c_str());
    prompt_->AddTextItem(u"", &speedLine_);
    prompt_->AddProgressItem(static_cast<int32_t>(std::max<int64_t>(limit_.count(), 1)), &bar_);
    if (cancel)
        prompt_->AddButton(com::Bstr(LoadBstr(kTextCancel)).Get(), cancel, prompt::kRespondCancel);
    owner_ = std::this_thread::get_id();
    // The old pump goes into the member for the destructor to give back; the new pump works on a
    // copy of it.
    outerPump_ = port::SetMessagePump(nullptr);
    port::SetMessagePump([this, outer = outerPump_, owner = owner_] {
        if (outer)
            outer();
        // A port wait on another thread runs the outer pump but leaves the prompt and
        // shownSeconds_ alone.
        if (std::this_thread::get_id() == owner)
            ShowTimeUsed();
    });
}

InstrumentWait::InstrumentWait(OldDevices& model, std::chrono::seconds limit)
    : InstrumentWait(model.Prompt(), WaitTarget(model), model.ResponseFace(), limit) {}

InstrumentWait::~InstrumentWait() {
    if (!prompt_)
        return;
    // Put back before the group is popped, because the installed pump holds this object's address
    // and draws in that group.
    port::SetMessagePump(std::move(outerPump_));
    prompt_->PopPlace();
    prompt_->Release();
}

void InstrumentWait::ShowTimeUsed() {
    const auto used = std::chrono::duration_cast<std::chrono::seconds>(os::CurrentClock().Monotonic() - start_);
    // With a limit of 30, 31 seconds used count as 30. The starting value -1 lets the first 0
    // through.
    const int64_t seconds = std::clamp<int64_t>(used.count(), 0, limit_.count());
    if (seconds == shownSeconds_)
        return;
    shownSeconds_ = seconds;
    prompt_->SetItemProgress(static_cast<int32_t>(seconds), bar_);
}

void InstrumentWait::Trying(uint32_t baud) {
    if (!prompt_)
        return;
    prompt_->SetItemText(com::Utf8ToWide("Trying " + std::to_string(baud) + " baud").c_str(), speedLine_);
    ShowTimeUsed();
    port::PumpMessages();
}

std::string WaitTarget(OldDevices& model) {
    com::Bstr name;
    std::string what = SUCCEEDED(model.GetName(name.Out())) ? com::WideToUtf8(name.View()) : std::string();
    int32_t word = 0, port = 0;
    if (SUCCEEDED(model.GetCommSettings(&word)) && (static_cast<uint32_t>(word) & settings::kLinkSerial) &&
        SUCCEEDED(model.GetPort(&port)) && port > 0)
        what += (what.empty() ? "" : " ") + std::string("on ") + serial::PortLabel(port);
    return what;
}

}  // namespace nerabell
