/*
 * Shows a transfer dialog on a prompt it is handed and runs the work in steps. Run calls Start,
 * then alternates Step with message pumping until running_ is false, and closes with End. The
 * constructor pushes three places on the prompt and the destructor pops three, so a method that
 * pops and pushes in between must leave the depth at three. A Cancel answer arrives through
 * Respond and reaches the transfer code through the shared cancel flag.
 */
#include "nerabell/objects/commbasedlg.h"

#include "nerabell/core/selectedfiles.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/portwrapper.h"

namespace nerabell {

namespace {

constexpr uint32_t kCancelCaption = 4217;

// A missing or empty text gives no string.
com::Bstr Wide(const char* text) {
    return text && *text ? com::Bstr::Copy(com::Utf8ToWide(text)) : com::Bstr();
}

}  // namespace

void CommBaseDlgItem::SetText(const char* text) {
    const com::Bstr wide = Wide(text);
    IPrompt* prompt = dialog_.prompt_;
    if (line_ == kLineTitle) {
        prompt->SetTitle(wide.Get());
    } else if (line_ == kLineButton) {
        // The button sits in the last place, so popping it removes the button and the push makes
        // room for the new one. An empty text has no string, and AddCancel then uses its own
        // caption.
        prompt->PopPlace();
        prompt->PushPlace();
        dialog_.AddCancel(wide.Get());
    } else if (int64_t handle = dialog_.LineHandle(line_); handle >= 0) {
        prompt->SetItemText(wide.Get(), static_cast<PromptItem>(handle));
    }
}

void CommBaseDlgItem::Clear(int32_t keep) {
    if (keep != 0)
        return;
    if (line_ == kLineTitle)
        dialog_.prompt_->SetTitle(u" ");
    else if (int64_t handle = dialog_.LineHandle(line_); handle >= 0)
        dialog_.prompt_->SetItemText(u" ", static_cast<PromptItem>(handle));
}

CommBaseDlg::CommBaseDlg(IPrompt* prompt) : prompt_(prompt) {
    prompt_->PushPlace();
    for (PromptItem& line : lines_)
        prompt_->AddTextItem(nullptr, &line);
    prompt_->PushPlace();
    prompt_->PushPlace();
    AddCancel();
}

CommBaseDlg::~CommBaseDlg() {
    for (int i = 0; i < 3; ++i)
        prompt_->PopPlace();
}

void CommBaseDlg::AddCancel(LPCOLESTR caption) {
    const com::Bstr cancel(LoadBstr(kCancelCaption));
    prompt_->AddButton(caption ? caption : cancel.Get(), this, prompt::kRespondCancel);
}

// A line's position in kStatusLines is also its position in lines_: 112 is found at index 2 and
// gives lines_[2].
int64_t CommBaseDlg::LineHandle(int32_t line) const {
    for (size_t i = 0; i < kStatusLines.size(); ++i)
        if (kStatusLines[i] == line)
            return lines_[i];
    return -1;
}

HRESULT CommBaseDlg::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IResponse)
        return E_NOINTERFACE;
    *object = static_cast<IResponse*>(this);
    AddRef();
    return S_OK;
}

ULONG CommBaseDlg::AddRef() { return static_cast<ULONG>(++refs_); }
ULONG CommBaseDlg::Release() { return static_cast<ULONG>(--refs_); }

HRESULT CommBaseDlg::Respond(int32_t id) {
    if (id == prompt::kRespondOk)
        OnOk();
    else if (id == prompt::kRespondCancel)
        OnCancel();
    else
        return E_FAIL;
    return S_OK;
}

// Clearing running_ ends the loop after the current step, while the flag stops a transfer still
// busy inside that step. The result 2 is what Run hands to End.
void CommBaseDlg::OnCancel() {
    running_ = false;
    SetCancel();
    result_ = 2;
}

// Unlike OnCancel this leaves running_ alone, so the loop goes on.
void CommBaseDlg::OnOk() { result_ = 1; }

void CommBaseDlg::Start() { ClearCancel(); }

void CommBaseDlg::End(int32_t result) {
    result_ = result;
    running_ = false;
}

void CommBaseDlg::Finish(int32_t result) {
    running_ = false;
    result_ = result;
}

int32_t CommBaseDlg::Run() {
    // Set before Start, so a Start that calls Finish skips the loop; End still runs then. The
    // result stays 1 unless a step, Finish or Cancel changes it.
    running_ = true;
    result_ = 1;
    Start();
    while (running_) {
        Step();
        port::PumpMessages();  // a Cancel pressed meanwhile is answered here
    }
    End(result_);
    return result_;
}

void CommBaseDlg::ReportError(const char* status, const char* message) {
    // The pop takes the button away, and the push keeps the depth at three for the destructor.
    prompt_->PopPlace();
    prompt_->PushPlace();
    Item(111).SetText(status);
    if (!message)
        return;
    // The extra reference keeps the prompt alive through the modal Run and the PopPlace after it.
    // The message is laid out in a fourth place, which that pop takes off again.
    prompt_->AddRef();
    prompt_->PushPlace();
    prompt_->Clear();
    prompt_->SetIcon(prompt::kIconWarning);
    prompt_->AddText(com::Bstr::Copy(com::Utf8ToWide(status ? status : "")).Get());
    prompt_->AddText(com::Bstr::Copy(com::Utf8ToWide(message)).Get());
    prompt_->Run(prompt::kOk);
    // With the flag set, the next call of NextSelectedFile returns 0, so the files still selected
    // are not started.
    SetCancel();
    prompt_->PopPlace();
    prompt_->Release();
}

int32_t CommBaseDlg::NextSelectedFile() {
    char path[260];
    // The flag is tested first, so a cancelled dialog takes no further file from the selection. On
    // 0 only the name is emptied; currentPath_ keeps the last path.
    if (CancelSet() || !GetSelectedFile(path, sizeof path)) {
        currentName_.clear();
        return 0;
    }
    currentPath_ = path;
    const size_t slash = currentPath_.rfind('/');
    // "/data/run1.txt" gives "run1.txt"; a path without a slash is the name itself.
    currentName_ = slash == std::string::npos ? currentPath_ : currentPath_.substr(slash + 1);
    return 1;
}

// A range of 20 to 120 makes a bar of 100, on which SetProgress(70) shows 50. The pops also take
// the Cancel button, so it is added again.
void CommBaseDlg::StartProgress(int32_t minimum, int32_t maximum) {
    if (bar_ != -1)
        return;
    prompt_->PopPlace();
    prompt_->PopPlace();
    PromptItem bar = 0;
    prompt_->AddProgressItem(maximum - minimum, &bar);
    bar_ = bar;
    prompt_->PushPlace();
    prompt_->PushPlace();
    AddCancel();
    minimum_ = minimum;
    maximum_ = maximum;
}

void CommBaseDlg::SetProgress(int32_t value) {
    if (bar_ != -1)
        prompt_->SetItemProgress(value - minimum_, static_cast<PromptItem>(bar_));
}

// Without a bar this returns early and leaves the places alone. Once bar_ is -1 again, SetProgress
// does nothing and StartProgress may add another bar.
void CommBaseDlg::EndProgress() {
    if (bar_ == -1)
        return;
    prompt_->PopPlace();
    prompt_->PopPlace();
    bar_ = -1;
    prompt_->PushPlace();
    prompt_->PushPlace();
    AddCancel();
}

}  // namespace nerabell
