/*
 * Runs designer-style forms on top of the owl dialog layer. SetupWindow lets the base build the
 * controls, installs a key hook and then calls FormCreate; CleanupWindow calls FormDestroy before
 * the base cleans up. Control notifications arrive at EvCommand, which hands them to the sink
 * registered for the id, or else to the base. ShowModal blocks in Execute until the dialog ends,
 * which SetModalResult and PostClose bring about from code.
 */
#include "platform/ui/vcl/form.h"

#include <wx/dialog.h>
#include <wx/utils.h>

#include "platform/ui/messagebox.h"

namespace vcl {

namespace {

// Pixels to dialog units, rounded up so that the client area holds them.
owl::TDialogRes PixelRes(const std::string& caption, int width, int height, bool popup)
{
    const owl::TSize base = owl::DialogUnitBase();
    const int bx = base.cx > 0 ? base.cx : 1, by = base.cy > 0 ? base.cy : 1;
    // Width 101 with a base of 8 gives (404 + 7) / 8 = 51 units, which is 102 pixels; plain
    // division would give 50 units and lose a pixel.
    return {caption, (width * 4 + bx - 1) / bx, (height * 8 + by - 1) / by, popup, {}};
}

}  // namespace

TForm::TForm(const std::string& caption, int clientWidth, int clientHeight, bool popup)
    : owl::TDialog(nullptr, PixelRes(caption, clientWidth, clientHeight, popup))
{
}

TForm::TForm(const owl::TDialogRes& res) : owl::TDialog(nullptr, res) {}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    const int id = Execute();
    // Replaces what SetModalResult stored: it passes a result of 5 to Destroy as IDCANCEL, and any
    // id but IDOK becomes mrCancel here.
    modalResult_ = id == owl::IDOK ? mrOk : mrCancel;
    return modalResult_;
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone)
        Destroy(result == mrOk ? owl::IDOK : owl::IDCANCEL);
}

void TForm::PostClose()
{
    // Without a window nothing is posted.
    if (wxWindow* h = GetHandle())
        h->CallAfter([this] { SetModalResult(mrCancel); });
}

bool TForm::PreviewKey(int key, TShiftState shift) { return KeyPreview && FormKeyDown(key, shift); }

void TForm::SetupWindow()
{
    owl::TDialog::SetupWindow();
    // The controls keep the places the form gives them: without this the
    // platform stretches a form's only control over the whole window.
    GetHandle()->SetAutoLayout(true);
    // The top-level window's hook sees every key before the focused control.
    GetHandle()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const TShiftState shift =
            (e.ShiftDown() ? ssShift : 0) | (e.ControlDown() ? ssCtrl : 0) | (e.AltDown() ? ssAlt : 0);
        if (!PreviewKey(e.GetKeyCode(), shift))
            e.Skip();
    });
    FormCreate();
}

void TForm::CleanupWindow()
{
    FormDestroy();
    owl::TDialog::CleanupWindow();
}

owl::TResult TForm::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode)
{
    // An id with a sink stops here, so the base never sees that command. The map does not own its
    // sinks: each must be forgotten before it dies.
    if (auto it = sinks_.find(static_cast<int>(id)); it != sinks_.end()) {
        it->second->Notify(notifyCode);
        return 0;
    }
    return owl::TDialog::EvCommand(id, control, notifyCode);
}

void ShowMessageDlg(owl::TWindow* owner, const std::string& text, TMsgDlgType type, const std::string& caption)
{
    unsigned icon = owl::MB_ICONINFORMATION;
    std::string title = caption.empty() ? "Information" : caption;
    if (type == TMsgDlgType::Warning) {
        icon = owl::MB_ICONWARNING;
        title = caption.empty() ? "Warning" : caption;
    } else if (type == TMsgDlgType::Error) {
        icon = owl::MB_ICONERROR;
        title = caption.empty() ? "Error" : caption;
    }
    owl::MessageBox(owner, text, title, icon | owl::MB_OK);
}

TBusyCursor::TBusyCursor() { wxBeginBusyCursor(); }
TBusyCursor::~TBusyCursor() { wxEndBusyCursor(); }

}  // namespace vcl
