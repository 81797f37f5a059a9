#pragma once
// The base of the instrument protocols' transfer and utility dialogs. It has
// no window of its own: it drives the library's prompt through three nested
// groups (six status lines; then the progress bar's place; then the Cancel
// button), answers that button, and runs the dialog's work in steps from a
// loop that keeps the owner's messages flowing. It also walks the files the
// user selected for an upload.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "nerabell/core/interfaces.h"

namespace nerabell {

class CommBaseDlg;

// Status line numbers: 0 the title, 2 the button group, and the six lines
// from top to bottom.
inline constexpr int32_t kLineTitle = 0;
inline constexpr int32_t kLineButton = 2;
inline constexpr std::array<int32_t, 6> kStatusLines = {102, 108, 112, 111, 106, 107};

// One status line of a dialog, made for one call.
class CommBaseDlgItem {
public:
    CommBaseDlgItem(int32_t line, CommBaseDlg& dialog) : line_(line), dialog_(dialog) {}
    // Line 0: the title; line 2: one button of that caption (Cancel's
    // answer) in place of the button group; a status line: its text;
    // any other number: nothing.
    void SetText(const char* text);
    // With keep 0, the title or a status line becomes one blank.
    void Clear(int32_t keep);

private:
    int32_t line_;
    CommBaseDlg& dialog_;
};

class CommBaseDlg : public IResponse {
public:
    // The prompt must outlive the dialog (no reference is taken).
    explicit CommBaseDlg(IPrompt* prompt);
    virtual ~CommBaseDlg();
    CommBaseDlg(const CommBaseDlg&) = delete;
    CommBaseDlg& operator=(const CommBaseDlg&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    // The creator owns the dialog: Release never deletes it.
    ULONG AddRef() override;
    ULONG Release() override;
    // 1: OnOk; 2: OnCancel; E_FAIL for any other id.
    HRESULT Respond(int32_t id) override;

    virtual void OnCancel();
    virtual void OnOk();
    // One piece of the work; ends the loop with Finish or by clearing the flag.
    virtual void Step() = 0;
    // Subclasses call the base first, then set up lines, bar and callbacks.
    virtual void Start();
    // Subclasses call the base, then remove their callbacks.
    virtual void End(int32_t result);

    // Start, Step while running (the owner's messages between steps), End.
    int32_t Run();
    void KeepRunning() { running_ = true; }
    void Finish(int32_t result);
    bool Running() const { return running_; }
    int32_t Result() const { return result_; }

    // Removes the Cancel button and shows `status` on line 111; with a
    // message, asks the user to read both (OK only) and sets the cancel flag.
    void ReportError(const char* status, const char* message);
    // Takes the next selected file; 0 when cancelled or none is left.
    int32_t NextSelectedFile();
    const std::string& CurrentPath() const { return currentPath_; }
    // The part of the current path after its last '/'; empty without a file.
    const std::string& CurrentName() const { return currentName_; }

    // A bar of maximum - minimum, unless one is shown already.
    void StartProgress(int32_t minimum, int32_t maximum);
    void SetProgress(int32_t value);
    void EndProgress();
    void SetTitle(const char* text) { Item(kLineTitle).SetText(text); }
    CommBaseDlgItem Item(int32_t line) { return CommBaseDlgItem(line, *this); }
    // The prompt the dialog shows on, for questions of its own.
    IPrompt* Prompt() const { return prompt_; }

private:
    friend class CommBaseDlgItem;
    void AddCancel(LPCOLESTR caption = nullptr);
    // The prompt's handle of a status line; -1 for another number.
    int64_t LineHandle(int32_t line) const;

    std::string currentPath_, currentName_;
    IPrompt* prompt_;
    int32_t result_ = 0;
    bool running_ = false;
    std::array<PromptItem, 6> lines_{};
    int64_t bar_ = -1;
    int32_t minimum_ = 0, maximum_ = 0;
    std::atomic<int32_t> refs_{0};
};

}  // namespace nerabell
