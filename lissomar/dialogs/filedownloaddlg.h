#pragma once
// The library's window: connection type, receiver or port, discovery,
// connect, the card's files, download, delete, format, folder and help.

#include <memory>
#include <string>
#include <vector>

#include "lissomar/core/comport.h"
#include "lissomar/core/download.h"
#include "lissomar/core/records.h"
#include "lissomar/core/settings.h"
#include "platform/transport/rfcommtransport.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listview.h"

namespace lissomar {

// CompareFileEntries: names byte by byte, date then time, or size; equal
// keys compare equal (column 3 leaves the order).
int CompareFileEntries(const DirectoryEntry& a, const DirectoryEntry& b, int column);
// The folder as label 1010 shows it: its last 70 characters, the first
// three of them replaced by "...", when longer.
std::string ShortenedFolder(const std::string& folder);
// The discovery's failure box: text 1019 with the reason the system gave.
std::string DiscoveryProblemText(const std::string& reason);
// The folder downloads go to when the caller gives none: the user's home.
std::string DefaultDownloadFolder();

class CFileDownloadDlg : public owl::TDialog {
public:
    CFileDownloadDlg(owl::TWindow* parent, os::RegistryStore registry);
    ~CFileDownloadDlg() override;

    void SetDownloadFolder(const std::string& folder) { folder_ = folder; }
    const std::string& DownloadFolder() const { return folder_; }
    bool Connected() const { return connected_; }
    // The rows as shown: name, date, size, status.
    std::vector<std::vector<std::string>> Rows() const;
    owl::TListView& FileList() { return *files_; }

    enum { kBluetooth = 0, kSerialPort = 1 };

    // The handlers, public for the window tests.
    void OnCbnSelchangeConnection();
    void OnCbnSelchangeReceiver();
    void OnBnClickedDiscovery();
    void OnBnClickedConnect();
    void OnBnClickedDownload();
    void OnBnClickedDelete();
    void OnBnClickedFormat();
    void OnBnClickedBrowse();
    void OnBnClickedHelp();
    void OnBnClickedClose();
    // A click on a column's header sorts the rows by it.
    void OnHdnItemclickList(int column);

protected:
    void SetupWindow() override;
    void CmOk() override { OnBnClickedDownload(); }
    void CmCancel() override { OnBnClickedClose(); }
    void EvClose() override { OnBnClickedClose(); }
    bool Find(owl::TEventInfo& info) override;

private:
    void ConnectBluetooth();
    void ConnectSerial();
    void Disconnect();
    void FillReceiverList();
    void FillPortList();
    void ShowDirectory(std::vector<DirectoryEntry> entries);
    void ClearFileList();
    void AddFileRow(size_t entry);
    void SetRowStatus(const std::string& name, const std::string& text);
    void MarkSelectedNotDownloaded();
    void SaveSettings();
    void SetConnectedControls(bool connected);
    void ShowFolderLabel();
    ReceiverLink* Link();
    int Message(uint32_t textId, uint32_t captionId, unsigned style);

    Settings settings_;
    KnownReceivers known_;
    std::string folder_;
    bool connected_ = false;
    int connectedType_ = kBluetooth;
    std::vector<DirectoryEntry> directory_;

    transport::WaitContext waits_;
    CComPort port_;
    int socket_ = -1;
    std::unique_ptr<transport::RfcommTransport> socketTransport_;
    std::unique_ptr<ReceiverLink> socketLink_;
    DownloadEngine engine_;

    owl::TComboBox* connection_;
    owl::TComboBox* receiver_;
    owl::TStatic* receiverLabel_;
    owl::TButton* discovery_;
    owl::TButton* connect_;
    owl::TStatic* model_;
    owl::TButton* format_;
    owl::TButton* delete_;
    owl::TListView* files_;
    owl::TStatic* folderLabel_;
    owl::TButton* download_;
    owl::TButton* close_;
};

// CDeviceListOptions: 1 = rebuild the list, 0 = add to it.
class CDeviceListOptions : public owl::TDialog {
public:
    explicit CDeviceListOptions(owl::TWindow* parent);
    int Choice() const { return choice_; }

protected:
    void SetupWindow() override;
    void CmOk() override;

private:
    owl::TRadioButton* rebuild_;
    owl::TRadioButton* addNew_;
    int choice_ = 0;
};

}  // namespace lissomar
