/*
 * Turns the rules' questions into windows over one owner: Ask maps the kind and buttons to message
 * box style bits and returns the box's answer, while ConfirmDelete runs the delete dialog. A null
 * owner gives a message box without a parent.
 */
#include "win/project/dialogs/msgwin.h"

#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/project/dialogs/datumdlg.h"
#include "win/winext/msgboxr.h"

int VWindowMessenger::Ask(uint32_t, const std::string& text, VAskKind kind, VAskButtons buttons) {
    // Any kind other than Question or Information gets the warning icon.
    unsigned style = kind == VAskKind::Question      ? os::MB_ICONQUESTION
                     : kind == VAskKind::Information ? os::MB_ICONASTERISK
                                                     : os::MB_ICONWARNING;
    switch (buttons) {
    case VAskButtons::Ok: style |= os::MB_OK; break;
    case VAskButtons::OkCancel: style |= os::MB_OKCANCEL; break;
    case VAskButtons::YesNo: style |= os::MB_YESNO; break;
    case VAskButtons::YesNoCancel: style |= os::MB_YESNOCANCEL; break;
    }
    const std::string caption = sProjText(kTextProjCaption);
    return iMessageBox(owner_ ? owner_->GetHandle() : nullptr, text.c_str(), caption.c_str(), style, nullptr);
}

bool VWindowMessenger::ConfirmDelete(const std::string& subject, const std::vector<std::string>& names,
                                     const std::string& second) {
    // Only IDOK confirms; Cancel or any other result means nothing is to be deleted.
    return VDatumDeleteDlg(owner_, subject, names, second).Execute() == owl::IDOK;
}
