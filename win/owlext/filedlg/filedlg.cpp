/*
 * Runs the platform's file and folder dialogs and hands a choice back only after OK. The open and
 * save classes pass execution straight to their bases. The folder choosers let the dialog work on
 * a local string and copy it out on success, so a cancel leaves the caller's result as it was.
 */
#include "win/owlext/filedlg/filedlg.h"

#include <filesystem>

using namespace owl;

VFileOpenDialog::VFileOpenDialog(TWindow* parent, TData& data, int templ, const char* title, TModule* module)
    : TFileOpenDialog(parent, data, templ, title, module) {}

// WM_SETTEXT goes to the default processing; the chooser has no other own processing here.
bool VFileOpenDialog::DialogFunction(TMsgId, TParam1, TParam2) { return false; }

int VFileOpenDialog::DoExecute() { return TFileOpenDialog::DoExecute(); }

VFileSaveDialog::VFileSaveDialog(TWindow* parent, TData& data, int templ, const char* title, TModule* module)
    : TFileSaveDialog(parent, data, templ, title, module) {}

bool VFileSaveDialog::DialogFunction(TMsgId, TParam1, TParam2) { return false; }

int VFileSaveDialog::DoExecute() { return TFileSaveDialog::DoExecute(); }

TDialogSelectDirectory::TDialogSelectDirectory(TWindow* parent, TOpenSaveDialog::TData& data, const char* title)
    : TWindow(parent, title ? title : "Select Directory"), data_(data) {
    // Keeps the parent from creating this window along with its other children; it serves only to
    // run the folder dialog.
    SetFlag(wfNoAutoCreate);
}

bool TDialogSelectDirectory::Register() {
    registered_ = TWindow::Register();
    return registered_;
}

int TDialogSelectDirectory::Execute() {
    // Registration happens on first use, and is tried again by a later call if it failed.
    if (!registered_)
        Register();
    std::string folder = data_.InitialDir;
    if (folder.empty()) {
        std::error_code ec;
        // With an error code the call does not throw; on failure the folder simply stays empty.
        folder = std::filesystem::current_path(ec).string();
    }
    TFolderDialog dlg(GetParent(), folder, Title);
    int result = dlg.Execute();
    // A MaxPath of zero or less counts as 260 characters.
    if (result == IDOK)
        data_.FileName = folder.substr(0, static_cast<size_t>(data_.MaxPath > 0 ? data_.MaxPath : 260));
    return result;
}

bool boBrowseForFolder(HWND owner, const NString& initialFolder, NString& chosenFolder, NString* displayName,
                       const NString* title) {
    // Working on a copy also lets initialFolder and chosenFolder be the same string.
    std::string folder = initialFolder.Chars();
    TWindow* parent = TWindow::GetWindowPtr(owner);
    TFolderDialog dlg(parent, folder, title ? title->Chars() : "Please choose folder:");
    if (dlg.Execute() != IDOK)
        return false;
    chosenFolder = folder.c_str();
    if (displayName)
        *displayName = std::filesystem::path(folder).filename().string().c_str();
    return true;
}

// Only the pointer to the title is kept, so the text must outlive this object.
VBrowseFolder::VBrowseFolder(HWND owner, const char* title) : title_(title), parent_(nullptr), owner_(owner) {}

VBrowseFolder::VBrowseFolder(TWindow* parent, const char* title)
    : title_(title), parent_(parent), owner_(parent ? parent->GetHandle() : nullptr) {}

bool VBrowseFolder::Browse() {
    TWindow* parent = parent_ ? parent_ : TWindow::GetWindowPtr(owner_);
    // Starts from the path held now, so a second call opens where the last choice was made.
    std::string folder = path_;
    TFolderDialog dlg(parent, folder, title_ ? title_ : "");
    if (dlg.Execute() != IDOK)
        return false;
    path_ = folder;
    return true;
}
