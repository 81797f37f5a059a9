#pragma once
// The program's file and folder choosers: open and save dialogs that return
// the file type chosen, a directory chooser, and two folder choosers. None of
// them changes the process's current folder.

#include <string>

#include "classlib/bufstr/nstring.h"
#include "platform/ui/commondialog.h"

class VFileOpenDialog : public owl::TFileOpenDialog {
public:
    VFileOpenDialog(owl::TWindow* parent, TData& data, int templ = 0, const char* title = nullptr,
                    owl::TModule* module = nullptr);
    virtual bool DialogFunction(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2);
    // Runs the chooser; on OK the data holds the file and the filter index chosen.
    int DoExecute() override;
};

class VFileSaveDialog : public owl::TFileSaveDialog {
public:
    VFileSaveDialog(owl::TWindow* parent, TData& data, int templ = 0, const char* title = nullptr,
                    owl::TModule* module = nullptr);
    virtual bool DialogFunction(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2);
    int DoExecute() override;
};

// Chooses a directory; after OK it is in the data's file name.
class TDialogSelectDirectory : public owl::TWindow {
public:
    TDialogSelectDirectory(owl::TWindow* parent, owl::TOpenSaveDialog::TData& data, const char* title);
    int Execute();
    bool Register() override;
    bool IsRegistered() const { return registered_; }

private:
    owl::TOpenSaveDialog::TData& data_;
    bool registered_ = false;
};

// The folder chooser with an initial folder; false when the user cancels
// (nothing changes then). A null title shows "Please choose folder:".
bool boBrowseForFolder(owl::HWND owner, const NString& initialFolder, NString& chosenFolder, NString* displayName,
                       const NString* title);

class VBrowseFolder {
public:
    VBrowseFolder(owl::HWND owner, const char* title);
    VBrowseFolder(owl::TWindow* parent, const char* title);
    // True when the user chose a folder; it is then in the folder path.
    bool Browse();
    std::string& FolderPath() { return path_; }

private:
    std::string path_;
    const char* title_;
    owl::TWindow* parent_;
    owl::HWND owner_;
};
