#pragma once
// The form-style windows (namespace vcl): a thin facade on the window layer
// for the libraries written against a form designer's classes. A form is a
// dialog of the layer; its controls are the facade's (controls.h), placed in
// pixels as the designer gives them, with handlers held as functions.
//
// The three event rules of the form classes, which callers rely on:
//  1. setting a check or radio state from code fires its click handler, and
//     only when the state changes;
//  2. setting an edit's (or an editable combo's) text from code fires its
//     change handler;
//  3. selecting a list item by index from code fires nothing.

#include <map>
#include <string>

#include "platform/ui/dialog.h"

namespace vcl {

// ShowModal's results; the same numbers as the layer's IDOK and IDCANCEL.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Modifier keys with a key press.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

// What a control of the facade does with its notifications.
class TNotifySink {
public:
    virtual ~TNotifySink() = default;
    virtual void Notify(unsigned code) = 0;
};

class TForm : public owl::TDialog {
public:
    // A form with a client area of this size in pixels; a pop-up form has
    // no caption bar and no border icons.
    TForm(const std::string& caption, int clientWidth, int clientHeight, bool popup = false);
    // A form on a dialog table of the layer (dialog units).
    explicit TForm(const owl::TDialogRes& res);

    // Shows the form modally; mrOk or mrCancel (any id that ended it).
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // Ends the modal showing with `result`.
    void SetModalResult(int result);
    // Posts a close request to the form: once the events queued before it
    // are handled, the form closes as cancelled (a form that cannot work).
    void PostClose();

    // With KeyPreview the form sees keys before its controls (FormKeyDown).
    bool KeyPreview = false;
    // A key press as the form sees it first; true when the form consumed it.
    bool PreviewKey(int key, TShiftState shift);

    void SetupWindow() override;
    void CleanupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    // The facade's controls route their notifications here.
    void Listen(int id, TNotifySink* sink) { sinks_[id] = sink; }
    void Forget(int id) { sinks_.erase(id); }

protected:
    // OnCreate: the controls exist. OnDestroy: the window goes.
    virtual void FormCreate() {}
    virtual void FormDestroy() {}
    // OnKeyDown with KeyPreview; true consumes the key.
    virtual bool FormKeyDown(int /*key*/, TShiftState /*shift*/) { return false; }

private:
    std::map<int, TNotifySink*> sinks_;
    int modalResult_ = mrNone;
};

// Application->MessageBox / MessageDlg with a single OK button.
enum class TMsgDlgType { Warning, Error, Information };
void ShowMessageDlg(owl::TWindow* owner, const std::string& text, TMsgDlgType type,
                    const std::string& caption = {});

// Screen->Cursor = crHourGlass for the life of the object.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace vcl
