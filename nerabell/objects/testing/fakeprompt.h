#pragma once
// A prompt for tests: records every call as a line of text, keeps the group
// depth, answers Run from a script and can press a button from a progress
// report (as a user would while a transfer runs).

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"

namespace simdev {

class FakePrompt final : public IPrompt {
public:
    FakePrompt() = default;

    // Run's answers, in order (a prompt::k... result); 0 (OK) when they run out.
    void AnswerRuns(std::deque<HRESULT> answers);
    // Called with each SetProgress and SetItemProgress value.
    void OnProgress(std::function<void(int32_t)> call);
    // Called with each text or title line as it is logged ("SetItemText 4 …").
    void OnLine(std::function<void(const std::string&)> call);

    std::vector<std::string> Log() const;
    // The log lines that begin with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const;
    // Whether a log line holds `text` anywhere.
    bool Logged(const std::string& text) const;
    std::vector<int32_t> ProgressValues() const;
    int Depth() const;
    // The button added last with this value, answered as a user would.
    HRESULT Press(int32_t value);
    ULONG Refs() const { return refs_; }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT PushPlace() override;
    HRESULT PopPlace() override;
    HRESULT AddText(LPCOLESTR text) override;
    HRESULT SetText(LPCOLESTR text) override;
    HRESULT AddProgress(int32_t maximum) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT AddButton(LPCOLESTR caption, IResponse* response, int32_t value) override;
    HRESULT Run(int32_t buttons) override;
    HRESULT AddTextItem(LPCOLESTR text, PromptItem* item) override;
    HRESULT SetItemText(LPCOLESTR text, PromptItem item) override;
    HRESULT AddProgressItem(int32_t maximum, PromptItem* item) override;
    HRESULT SetItemProgress(int32_t value, PromptItem item) override;
    HRESULT SetHook(IButtonHook* hook) override;
    HRESULT ClearButtons() override;
    HRESULT Hide() override;
    HRESULT Show() override;
    HRESULT SetTitle(LPCOLESTR title) override;
    HRESULT SetIcon(int32_t kind) override;
    HRESULT Clear() override;

private:
    void Add(std::string line);
    void Progressed(int32_t value);

    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<int32_t> progress_;
    std::deque<HRESULT> answers_;
    std::function<void(int32_t)> onProgress_;
    std::function<void(const std::string&)> onLine_;
    struct Button {
        IResponse* response;
        int32_t value;
        int depth;
    };
    std::vector<Button> buttons_;
    int depth_ = 0;
    PromptItem nextItem_ = 1;
    ULONG refs_ = 1;  // the test owns it
};

}  // namespace simdev
