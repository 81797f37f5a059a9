#pragma once
// The "Point Import" dialog: the user picks a source type and a file, sees
// the file's points in a table and imports the selected ones into a
// destination (a site table, a local grid), names resolved through the
// Duplicate Point dialog.

#include <filesystem>
#include <string>
#include <vector>

#include "toolkits/sfttree/sftpaths.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/siteimp/siteimp.h"

class wxActivateEvent;
namespace owl {
class TComboBox;
}

inline constexpr int IDD_SITE_IMPORT = 12801;
inline constexpr int IDC_IMPORT_IMPORT = 100, IDC_IMPORT_CLOSE = 101, IDC_IMPORT_TYPE = 110, IDC_IMPORT_TABLE = 120,
                     IDC_IMPORT_PATH = 121;

// The points of one file (table mode, four columns; each row owns its
// candidate) or one message (message mode).
class VSftTreeTableSiteImport : public VSftTreeTable {
public:
    VSftTreeTableSiteImport(owl::TWindow* parent, int resourceId);
    ~VSftTreeTableSiteImport() override;  // the rows' candidates go with them

    // Deletes the rows and their candidates; switches to table or message mode.
    void Clear(bool tableMode);
    void ShowMessage(const std::string& text);
    void AddCandidate(VSiteImportData candidate);
    const VSiteImportData* Candidate(int row) const;
    bool HasCandidates() const;
    bool InTableMode() const { return tableMode_; }

protected:
    void InitTable() override;

private:
    bool tableMode_ = true;
    std::vector<TSftColumn> tableColumns_;
};

// The file tree; in single-file mode it shows only that one file.
class VSftTreeSiteImportPath : public VSftTreeSinglePath {
public:
    VSftTreeSiteImportPath(owl::TWindow* parent, int resourceId, const std::string& directory);

    void SetSingleFile(const std::string& path);
    // A mask (or a file) of the folder shown; leaves single-file mode.
    void SetFileMask(const std::string& mask, const std::string& directory = {});
    bool IsSingleFile() const { return single_; }

    void OpenSelection() override;
    owl::TResult NotifySelection() override;
    void Refill(bool notify) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

private:
    bool chosen_ = false;  // the dialog has shown a source: the first listing is not wanted
    bool single_ = false;
    std::string file_;
};

class VSiteImportDlg : public VDialog {
public:
    // offerProject: list the active project as the first source.
    VSiteImportDlg(owl::TWindow* parent, VSiteImportDestinationAbstract& destination, bool offerProject,
                   owl::TModule* module = nullptr);
    void SetupWindow() override;
    void CleanupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

    void CmImport();
    void CmClose();
    // Shows the source type of that list entry.
    void ChangeType();
    void LoadFile(const std::string& path);
    void UpdateImportButton();
    // The window became active again: another program may have changed
    // the source, so it is listed again.
    void Reactivated();

    owl::TComboBox* TypeList() const { return types_; }
    VSftTreeTableSiteImport* Table() const { return table_; }
    VSftTreeSiteImportPath* PathTree() const { return paths_; }
    const std::vector<VSiteImportTypeTable>& TypeRows() const { return rows_; }

private:
    void ShowError(int code);
    void EvActivate(wxActivateEvent& e);

    VSiteImportDestinationAbstract& destination_;
    std::vector<VSiteImportTypeTable> rows_;
    owl::TComboBox* types_;
    VSftTreeTableSiteImport* table_;
    VSftTreeSiteImportPath* paths_;
    int lastType_ = -1;
    bool loading_ = false;
    bool reload_ = false;
    std::string lastFile_;
    std::filesystem::file_time_type lastTime_{};
};

void vAddSiteImportDialogResources(owl::TModule& module);

// Runs the dialog modally over the destination; 1 when closed with Close,
// IDCANCEL when no source can be offered.
int iExecuteSiteImportDialog(owl::TWindow* parent, VSiteImportDestinationAbstract& destination, bool offerProject);
