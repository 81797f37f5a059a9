#pragma once
// A pane of the Download/Upload window: one directory of an object tree as a
// list, with a row of tool buttons and the directory's path above it. It
// keeps the stack of directories from its root down to the one shown, and is
// the destination of copies from the other pane.

#include <functional>
#include <string>
#include <vector>

#include "nerabell/ui/panecopy.h"
#include "nerabell/ui/panesort.h"
#include "nerabell/ui/panestack.h"
#include "platform/com/bstr.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"

namespace nerabell {

class ImportExporter;

class ImportExporterInsert final : public owl::TWindow, public PaneSite {
public:
    enum Kind { kLocal = 1, kDevice = 2 };
    ImportExporterInsert(ImportExporter& window, Kind kind);
    ~ImportExporterInsert() override;

    HRESULT SetRoot(IDirectoryInfo* root);
    // Shows `device` as entry 1 under the root; the old stack comes back
    // when it cannot be shown (an object that is no directory).
    HRESULT SelectDevice(ISystemInfo* device);
    HRESULT SetDirectoryPath(IDirectoryInfo* root, std::u16string_view path);
    HRESULT GetDirectoryPath(BSTR* out) const { return stack_.Path(out); }
    // Entry `index` with a new reference; E_FAIL past the top.
    HRESULT GetStackEntry(IDirectoryInfo** out, size_t index) const;
    void SetFileFilter(std::u16string_view patterns);
    HRESULT RefreshList();
    HRESULT ConnectDevice();
    HRESULT DisconnectDevice();
    bool IsDeviceShown() const;
    // The shown device's name and, for a serial link, its port and that
    // port's device ("Corvale on COM3 (/dev/ttyUSB0)").
    std::string DeviceDescription() const;
    // Why the shown device's last Connect failed, as the device words it;
    // empty when it gives no reason.
    std::string DeviceConnectError() const;
    bool IsConnected() const { return connected_; }
    HRESULT CopyFrom(ImportExporterInsert& source) { return transfer_.CopyFrom(source.transfer_); }
    void SaveDeviceSettings() { transfer_.SaveDeviceSettings(); }
    void EnablePane(bool enable);

    // Commands of the tool buttons.
    HRESULT OpenSelected();
    HRESULT OpenParent();
    HRESULT MakeFolder();
    HRESULT DeleteSelected();
    void SortBy(int32_t column);
    // Keyboard commands of the window: the list takes the focus; the item
    // menu opens under the first selected row.
    void FocusList();
    void ShowItemMenu();

    // What the list shows (tests, and the window's own checks).
    owl::TListView& List() { return *list_; }
    std::string PathText() const { return path_->GetText(); }
    std::string PathLabel() const { return label_->GetText(); }
    std::vector<std::string> RowNames() const;
    std::vector<std::string> ToolTips() const;
    // Selects the rows with these names.
    void SelectNames(const std::vector<std::string>& names);

    // PaneSite.
    IDirectoryInfo* TopDirectory() override { return stack_.Top(); }
    std::vector<ISystemInfo*> SelectedObjects() override;
    IPrompt* Prompt() override;
    bool IsLocal() override { return kind_ == kLocal; }
    void StartTimer(int id, uint32_t milliseconds) override { SetTimer(id, milliseconds); }
    void StopTimer(int id) override { KillTimer(id); }
    HRESULT FillList() override;
    void BeginOperation() override;
    void EndOperation() override;

protected:
    void SetupWindow() override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void EvTimer(unsigned timerId) override;
    // The idle work of the shown directories, one object per call.
    bool IdleAction(long idleCount) override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    bool EvCommandEnable(owl::TCommandEnabler& ce) override;
    bool PaintsItself() const override { return false; }

private:
    HRESULT LoadDirectory();
    HRESULT Push(IDirectoryInfo* directory);
    void AddRow(ISystemInfo* object);
    void Notify();
    void Rename(int row, const std::string& text);
    void ShowContextMenu(const owl::TPoint& screenPoint);
    bool TopAllows(int32_t flag) const;
    void FitNameColumn(int width);
    // One of the list's views (command 4708 to 4711).
    void ShowView(unsigned command);

    ImportExporter& window_;
    Kind kind_;
    DirectoryStack stack_;
    bool connected_ = true;
    std::u16string filter_;
    bool hasFilter_ = false;
    SortState sort_;
    PaneTransfer transfer_{*this};
    std::vector<com::Ptr<ISystemInfo>> rows_;  // the rows' objects, alive while listed
    std::vector<owl::TButton*> tools_;
    owl::TSize labelSize_;
    int nameColumnW_ = 0;  // the name column's width when the pane was made
    owl::TStatic* label_ = nullptr;
    owl::TEdit* path_ = nullptr;
    owl::TListView* list_ = nullptr;
};

}  // namespace nerabell
