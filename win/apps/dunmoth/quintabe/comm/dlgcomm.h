#pragma once
// The receiver communication dialog: the PC's schedule files and the
// configurations of the log-group store on the left, what the connected
// receiver holds on the right, and the receiver session between them.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "toolkits/sfttree/sftpaths.h"
#include "win/apps/dunmoth/params/apputsh.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/session/receiversession.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/owlext/wait/waitowl.h"

inline constexpr int IDD_QUINTABE_COMM = 1500;
inline constexpr int IDD_SMALL_EDIT = 17000;
inline constexpr int IDD_FILE_EXISTS = 11360;

enum : int {
    IDC_QCOMM_TYPE = 101,
    IDC_QCOMM_RESET = 102,
    IDC_QCOMM_HELP = 911,
    IDC_QCOMM_CONNECT = 1510,
    IDC_QCOMM_SETUP = 1511,
    IDC_QCOMM_CLOSE = 1513,
    IDC_QCOMM_RECEIVE = 1520,
    IDC_QCOMM_SEND = 1521,
    IDC_QCOMM_STATUS = 1522,
    IDC_QCOMM_CHGDIR = 1525,
    IDC_QCOMM_MKDIR = 1526,
    IDC_QCOMM_RENAME = 1527,
    IDC_QCOMM_DELETE = 1528,
    IDC_QCOMM_LOCALTREE = 1529,
    IDC_QCOMM_FOLDERS = 1530,
    IDC_QCOMM_FILTER = 1531,
    IDC_QCOMM_RXDELETE = 1536,
    IDC_QCOMM_RXDELALL = 1537,
    IDC_QCOMM_RXTREE = 1538,
    IDC_SMALL_EDIT = 17001,
    IDC_EXISTS_TEXT = 1002,
    IDC_EXISTS_OVERWRITE = 1000,
    IDC_EXISTS_RENAME = 1001,
};

// One line of text: the text and whether the user accepted it (OK with a
// text that is not empty).
class TDialogSmallEdit : public VDialog {
public:
    TDialogSmallEdit(owl::TWindow* parent, std::string caption, std::string text);
    bool Find(owl::TEventInfo& info) override;
    void CmHelp();
    void SetupWindow() override;
    void CmOk() override;
    const std::string& Text() const { return text_; }
    bool Accepted() const { return accepted_; }

private:
    std::string caption_;
    std::string text_;
    bool accepted_ = false;
};

// A file to be written exists: ends with 1000 (overwrite), 1001 (another
// name, chosen in a save dialog, is in Path) or the cancel result.
class FileExists : public VDialog {
public:
    FileExists(owl::TWindow* parent, std::string path);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOverwrite();
    void CmRename();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The local tree: the path tree for schedule files, with a "Configurations"
// heading followed by the store's configurations.
class TreeList : public VSftTreeSinglePath {
public:
    enum : uintptr_t { kHeading = 3, kConfiguration = 4 };
    TreeList(owl::TWindow* parent, int resourceId, const std::string& pattern, const std::string& folder,
             VQuintabeGroupHelper& store);
    // "*.SCH", "*.CON" or "*.*".
    void SetPattern(const std::string& pattern);
    void Refill(bool notify) override;
    std::string Pattern() const { return mode_; }

protected:
    void EvOpenItem(unsigned how) override;
    void EvSelChange() override;

private:
    void AddConfigurations();
    VQuintabeGroupHelper& store_;
    std::string mode_;
};

class TDialogQuintabeComm : public VDialog, public ReceiverSessionSink {
public:
    enum Mode { kSchedules = 0, kConfigurations = 1 };
    // The store and the settings stay the caller's.
    TDialogQuintabeComm(owl::TWindow* parent, Mode mode, VQuintabeGroupHelper& store,
                        VUtilityApplicationHelper& settings, const std::string& folder);
    ~TDialogQuintabeComm() override;

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void EvClose() override;
    void SetSessionTiming(const ReceiverSessionTiming& timing) { session_->SetTiming(timing); }
    const ReceiverSession& Session() const { return *session_; }
    TreeList& LocalTree() { return *local_; }
    TSftTree& ReceiverTree() { return *receiver_; }

    void CmClose();
    void CmHelp();
    void CmConnect();
    void CmSetup();
    void CmChangeDir();
    void CmMakeDir();
    void CmRename();
    void CmDeleteLocal();
    void CmSend();
    void CmReceive();
    void CmDeleteOnReceiver();
    void CmDeleteAllOnReceiver();
    void CmResetReceiver();
    void CbnFolderChange();
    void CbnFilterChange();
    void CbnReceiverTypeChange();

    // The session's side.
    void AppendStatus(const std::string& line) override;
    void RemoveLastStatus() override;
    SinkAnswer Message(const std::string& text, const std::string& caption, SinkButtons buttons,
                       SinkIcon icon) override;
    void ClearReceiverTree() override;
    void AddReceiverItem(const ReceiverItem& item) override;
    void ConnectionChanged(bool connected) override;
    void BeginWait(const std::string& text) override;
    void EndWait() override;
    FileExistsAnswer FileExists(std::string* path) override;
    void ConfigurationReceived(const std::string& name) override;
    int Idle() override;

private:
    void GoToFolder(const std::string& folder);
    void ShowFolders();
    std::string Ask(uint32_t captionId, const std::string& text, bool* accepted);
    void Warn(const std::string& text, const std::string& caption);
    std::string Caption() const;

    Mode mode_;
    VQuintabeGroupHelper& store_;
    VUtilityApplicationHelper& settings_;
    std::unique_ptr<ReceiverSession> session_;
    std::vector<std::string> folders_;
    int waits_ = 0;
    // The wait window of a search for the receiver, while one runs.
    VWaitMaster* search_ = nullptr;
    // How many rows of the status list each status took, oldest first.
    std::vector<int> statusRows_;

    owl::TComboBox* folderList_;
    owl::TComboBox* filter_;
    owl::TComboBox* type_;
    owl::TListBox* status_;
    TreeList* local_;
    TSftTree* receiver_;
};

// Runs the dialog over the program's log-group store and utility settings,
// starting in the schedule folder; mode 0 schedules, 1 configurations. The
// dialog's result (negative when its window could not be made). The program
// hands this to the log-group and schedule dialogs' Comm buttons.
int iRunReceiverCommDialog(owl::TWindow* parent, int mode);
