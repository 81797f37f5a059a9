#include "platform/ui/commondialog.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {

// Runs a platform chooser modally with the scripted-step protocol.
int RunModal(TWindow& window, wxDialog& dlg) {
    if (!ModalLoopStarted(window))
        return IDCANCEL;
    return dlg.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

HWND OwnerHandle(TWindow* parent) {
    return parent && parent->GetHandle() ? wxGetTopLevelParent(parent->GetHandle()) : nullptr;
}

// Puts a window's command buttons below a file chooser's own controls.
class TCommandButtonsHook : public wxFileDialogCustomizeHook {
public:
    TCommandButtonsHook(TWindow& window, const std::vector<std::pair<unsigned, std::string>>& buttons)
        : Window(window), Buttons(buttons) {}
    void AddCustomControls(wxFileDialogCustomize& customize) override {
        for (const auto& [id, label] : Buttons) {
            wxFileDialogButton* button = customize.AddButton(ToWx(label));
            button->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) {
                Window.HandleMessage(WM_COMMAND, MakeParam1(id, BN_CLICKED), 0);
            });
        }
    }

private:
    TWindow& Window;
    const std::vector<std::pair<unsigned, std::string>>& Buttons;
};

}  // namespace

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, const std::string& title, bool save,
                                 TModule* module)
    : TWindow(parent, title, module), Data(data), Save(save) {
    SetFlag(wfNoAutoCreate);
}

int TOpenSaveDialog::Execute() { return DoExecute(); }

int TOpenSaveDialog::DoExecute() {
    long style = Save ? wxFD_SAVE : wxFD_OPEN;
    if (Save && (Data.Flags & OFN_OVERWRITEPROMPT))
        style |= wxFD_OVERWRITE_PROMPT;
    if (!Save && (Data.Flags & OFN_FILEMUSTEXIST))
        style |= wxFD_FILE_MUST_EXIST;
    // The file dialog never changes the process's current folder.
    wxFileName start(ToWx(Data.FileName));
    wxString dir = Data.InitialDir.empty() ? start.GetPath() : ToWx(Data.InitialDir);
    std::string title = Title.empty() ? (Save ? "Save As" : "Open") : Title;
    wxFileDialog dlg(OwnerHandle(GetParent()), ToWx(title), dir, start.GetFullName(), ToWx(Data.Filter), style);
    if (Data.FilterIndex > 0 && Data.FilterIndex <= FilterCount())
        dlg.SetFilterIndex(Data.FilterIndex - 1);
    TCommandButtonsHook hook(*this, CommandButtons);
    if (!CommandButtons.empty())
        dlg.SetCustomizeHook(hook);
    Chosen.clear();
    AttachHandle(&dlg);
    int result = RunModal(*this, dlg);
    if (result == IDOK) {
        Data.FileName = Chosen.empty() ? dlg.GetPath().utf8_string() : Chosen;
        Data.FilterIndex = Chosen.empty() ? dlg.GetFilterIndex() + 1 : ChosenFilter;
        Data.Error = 0;
    }
    DetachHandle();
    return result;
}

int TOpenSaveDialog::FilterCount() const {
    if (Data.Filter.empty())
        return 0;
    int bars = 0;
    for (char c : Data.Filter)
        bars += c == '|';
    return (bars + 1) / 2;
}

void TOpenSaveDialog::Choose(const std::string& path, int filterIndex) {
    if (auto* dlg = dynamic_cast<wxFileDialog*>(GetHandle())) {
        Chosen = path;
        ChosenFilter = filterIndex;
        dlg->EndModal(wxID_OK);
    }
}

void TOpenSaveDialog::ShowFolder(const std::string& folder) {
    if (auto* dlg = dynamic_cast<wxFileDialog*>(GetHandle()))
        dlg->SetDirectory(ToWx(folder));
}

void TOpenSaveDialog::ShowFile(const std::string& path) {
    if (auto* dlg = dynamic_cast<wxFileDialog*>(GetHandle()))
        dlg->SetPath(ToWx(path));
}

void TOpenSaveDialog::Cancel() {
    if (auto* dlg = dynamic_cast<wxDialog*>(GetHandle()))
        dlg->EndModal(wxID_CANCEL);
}

TFolderDialog::TFolderDialog(TWindow* parent, std::string& path, const std::string& title, TModule* module)
    : TWindow(parent, title, module), Path(path) {
    SetFlag(wfNoAutoCreate);
}

int TFolderDialog::Execute() {
    wxDirDialog dlg(OwnerHandle(GetParent()), ToWx(Title), ToWx(Path), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    Chosen.clear();
    AttachHandle(&dlg);
    int result = RunModal(*this, dlg);
    if (result == IDOK)
        Path = Chosen.empty() ? dlg.GetPath().utf8_string() : Chosen;
    DetachHandle();
    return result;
}

void TFolderDialog::Choose(const std::string& path) {
    if (auto* dlg = dynamic_cast<wxDirDialog*>(GetHandle())) {
        Chosen = path;
        dlg->EndModal(wxID_OK);
    }
}

void TFolderDialog::Cancel() {
    if (auto* dlg = dynamic_cast<wxDialog*>(GetHandle()))
        dlg->EndModal(wxID_CANCEL);
}

}  // namespace owl
