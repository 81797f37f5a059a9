#pragma once
// The file open and save choosers and the folder chooser. Their data record
// is the caller's input and output; FilterIndex counts from 1.

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

namespace owl {

// Chooser flags the system sets; the platform honours those that make sense on it.
enum : uint32_t {
    OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004, OFN_NOCHANGEDIR = 0x00000008,
    OFN_NOVALIDATE = 0x00000100, OFN_ALLOWMULTISELECT = 0x00000200, OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000, OFN_CREATEPROMPT = 0x00002000, OFN_NOREADONLYRETURN = 0x00008000,
    OFN_EXPLORER = 0x00080000, OFN_LONGNAMES = 0x00200000,
};

// Whether the chooser shows a file of that name under filter `filterIndex`
// (from 1) of "description|pattern;pattern|...": patterns match without
// regard to case, as the chooser matches them.
bool FilterShowsFile(const std::string& filter, int filterIndex, const std::string& fileName);

class TOpenSaveDialog : public TWindow {
public:
    struct TData {
        uint32_t Flags = 0;
        uint32_t Error = 0;
        std::string FileName;
        // Every file chosen, in the chooser's order, with OFN_ALLOWMULTISELECT
        // (FileName is the first); otherwise FileName alone.
        std::vector<std::string> FileNames;
        std::string Filter;  // "description|pattern|description|pattern"
        std::string CustomFilter;
        int FilterIndex = 1;
        std::string InitialDir;
        std::string DefExt;
        int MaxPath = 260;
    };

    TOpenSaveDialog(TWindow* parent, TData& data, const std::string& title, bool save, TModule* module = nullptr);
    virtual int Execute();
    virtual int DoExecute();
    TData& GetData() { return Data; }

    // For a scripted step: ends the running chooser with this choice.
    void Choose(const std::string& path, int filterIndex = 1);
    // The same with several files, for a chooser that takes more than one.
    void Choose(const std::vector<std::string>& paths, int filterIndex = 1);
    void Cancel();
    void EvClose() override { Cancel(); }

    // A button below the chooser's own controls that sends the command id to
    // this window; added before the chooser runs.
    void AddCommandButton(unsigned id, const std::string& label) { CommandButtons.emplace_back(id, label); }
    // While the chooser runs: shows a folder, or proposes a file.
    void ShowFolder(const std::string& folder);
    void ShowFile(const std::string& path);

protected:
    bool PaintsItself() const override { return false; }
    int FilterCount() const;
    TData& Data;
    bool Save;
    // A scripted choice; the platform's chooser reports its selection late.
    std::vector<std::string> Chosen;
    int ChosenFilter = 0;
    std::vector<std::pair<unsigned, std::string>> CommandButtons;
};

class TFileOpenDialog : public TOpenSaveDialog {
public:
    TFileOpenDialog(TWindow* parent, TData& data, int templateId = 0, const char* title = nullptr,
                    TModule* module = nullptr)
        : TOpenSaveDialog(parent, data, title ? title : "", false, module) {
        (void)templateId;
    }
};

class TFileSaveDialog : public TOpenSaveDialog {
public:
    TFileSaveDialog(TWindow* parent, TData& data, int templateId = 0, const char* title = nullptr,
                    TModule* module = nullptr)
        : TOpenSaveDialog(parent, data, title ? title : "", true, module) {
        (void)templateId;
    }
};

// Chooses a folder; path holds the starting folder and receives the choice.
class TFolderDialog : public TWindow {
public:
    TFolderDialog(TWindow* parent, std::string& path, const std::string& title, TModule* module = nullptr);
    int Execute();
    void Choose(const std::string& path);
    void Cancel();
    void EvClose() override { Cancel(); }

protected:
    bool PaintsItself() const override { return false; }
    std::string& Path;
    std::string Chosen;
};

}  // namespace owl
