/*
 * Turns prompt calls into log lines and lets a test steer what happens next. Plain calls go
 * through Add, which stores the line and then calls the line hook; calls that also change the
 * depth, the buttons, the item numbers or the answers write the log themselves under one lock and
 * do not reach that hook. Progress values take a second path through Progressed. The methods here
 * share one mutex that is not recursive, so hooks and button responses run after it is released
 * and may call back into the prompt.
 */
#include "nerabell/objects/testing/fakeprompt.h"

#include <algorithm>

namespace simdev {

namespace {
std::string Utf8(LPCOLESTR text) { return com::WideToUtf8(text); }
}  // namespace

void FakePrompt::AnswerRuns(std::deque<HRESULT> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
}

void FakePrompt::OnProgress(std::function<void(int32_t)> call) {
    std::lock_guard lock(mutex_);
    onProgress_ = std::move(call);
}

std::vector<std::string> FakePrompt::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> FakePrompt::Lines(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // A search from position 0 backwards can match only at the start of the line. The prefix
    // "AddText" also takes the "AddTextItem 1 ..." lines; "AddText " with its space does not.
    for (const auto& line : log_)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

bool FakePrompt::Logged(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : log_)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<int32_t> FakePrompt::ProgressValues() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

int FakePrompt::Depth() const {
    std::lock_guard lock(mutex_);
    return depth_;
}

// Searches from the newest button back, so an inner group's button hides an outer one with the
// same value. E_FAIL means that no button has the value.
HRESULT FakePrompt::Press(int32_t value) {
    IResponse* response = nullptr;
    {
        // The lock covers the search alone: Respond runs the caller's code, which may well call
        // the prompt again and would block on a held mutex.
        std::lock_guard lock(mutex_);
        for (auto it = buttons_.rbegin(); it != buttons_.rend() && !response; ++it)
            if (it->value == value)
                response = it->response;
    }
    return response ? response->Respond(value) : E_FAIL;
}

void FakePrompt::OnLine(std::function<void(const std::string&)> call) {
    std::lock_guard lock(mutex_);
    onLine_ = std::move(call);
}

// The hook is copied under the lock and called without it, so it can read the log, which already
// holds this line, or replace itself.
void FakePrompt::Add(std::string line) {
    std::function<void(const std::string&)> call;
    {
        std::lock_guard lock(mutex_);
        log_.push_back(line);
        call = onLine_;
    }
    if (call)
        call(line);
}

void FakePrompt::Progressed(int32_t value) {
    std::function<void(int32_t)> call;
    {
        std::lock_guard lock(mutex_);
        progress_.push_back(value);
        call = onProgress_;
    }
    if (call)
        call(value);
}

HRESULT FakePrompt::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IPrompt)
        return E_NOINTERFACE;
    *object = static_cast<IPrompt*>(this);
    AddRef();
    return S_OK;
}

ULONG FakePrompt::AddRef() {
    std::lock_guard lock(mutex_);
    return ++refs_;
}

// Reaching zero deletes nothing; the count exists only for the test to compare.
ULONG FakePrompt::Release() {
    std::lock_guard lock(mutex_);
    return --refs_;
}

HRESULT FakePrompt::PushPlace() {
    std::lock_guard lock(mutex_);
    ++depth_;
    log_.push_back("PushPlace");
    return S_OK;
}

HRESULT FakePrompt::PopPlace() {
    std::lock_guard lock(mutex_);
    if (depth_ == 0)
        return E_POINTER;
    // The buttons of the group being closed go before the depth drops, since they were stored with
    // the current depth. Buttons added at depth 0 stay, because a pop there is refused above.
    std::erase_if(buttons_, [&](const Button& b) { return b.depth == depth_; });
    --depth_;
    log_.push_back("PopPlace");
    return S_OK;
}

HRESULT FakePrompt::AddText(LPCOLESTR text) {
    Add("AddText " + Utf8(text));
    return S_OK;
}

HRESULT FakePrompt::SetText(LPCOLESTR text) {
    Add("SetText " + Utf8(text));
    return S_OK;
}

HRESULT FakePrompt::AddProgress(int32_t maximum) {
    Add("AddProgress " + std::to_string(maximum));
    return S_OK;
}

// The line is logged and its hook called before the progress hook runs, so a button pressed from
// that hook finds this report already in the log.
HRESULT FakePrompt::SetProgress(int32_t value) {
    Add("SetProgress " + std::to_string(value));
    Progressed(value);
    return S_OK;
}

HRESULT FakePrompt::AddButton(LPCOLESTR caption, IResponse* response, int32_t value) {
    std::lock_guard lock(mutex_);
    buttons_.push_back({response, value, depth_});
    log_.push_back("AddButton " + Utf8(caption) + " " + std::to_string(value));
    return S_OK;
}

// A call with no buttons is refused before anything is logged and uses up no scripted answer.
HRESULT FakePrompt::Run(int32_t buttons) {
    if (buttons == 0)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    log_.push_back("Run " + std::to_string(buttons));
    if (answers_.empty())
        return 0;
    HRESULT answer = answers_.front();
    answers_.pop_front();
    return answer;
}

// Text and progress items draw their numbers from one counter that starts at 1, so a text item
// followed by a progress item gives 1 and 2, and a number names one item of either kind.
HRESULT FakePrompt::AddTextItem(LPCOLESTR text, PromptItem* item) {
    std::lock_guard lock(mutex_);
    *item = nextItem_++;
    log_.push_back("AddTextItem " + std::to_string(*item) + " " + Utf8(text));
    return S_OK;
}

HRESULT FakePrompt::SetItemText(LPCOLESTR text, PromptItem item) {
    Add("SetItemText " + std::to_string(item) + " " + Utf8(text));
    return S_OK;
}

HRESULT FakePrompt::AddProgressItem(int32_t maximum, PromptItem* item) {
    std::lock_guard lock(mutex_);
    *item = nextItem_++;
    log_.push_back("AddProgressItem " + std::to_string(*item) + " " + std::to_string(maximum));
    return S_OK;
}

HRESULT FakePrompt::SetItemProgress(int32_t value, PromptItem item) {
    Add("SetItemProgress " + std::to_string(item) + " " + std::to_string(value));
    Progressed(value);
    return S_OK;
}

HRESULT FakePrompt::SetHook(IButtonHook*) {
    Add("SetHook");
    return S_OK;
}

HRESULT FakePrompt::ClearButtons() {
    Add("ClearButtons");
    return S_OK;
}

HRESULT FakePrompt::Hide() {
    Add("Hide");
    return S_OK;
}

HRESULT FakePrompt::Show() {
    Add("Show");
    return S_OK;
}

HRESULT FakePrompt::SetTitle(LPCOLESTR title) {
    Add("SetTitle " + Utf8(title));
    return S_OK;
}

HRESULT FakePrompt::SetIcon(int32_t kind) {
    Add("SetIcon " + std::to_string(kind));
    return S_OK;
}

HRESULT FakePrompt::Clear() {
    Add("Clear");
    return S_OK;
}

}  // namespace simdev
