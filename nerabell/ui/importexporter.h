#pragma once
// The Download/Upload window: the PC on the left, the instruments on the
// right, each a pane; buttons between them copy the selected files across;
// below them the file types filter both panes and the device types choose
// the instrument the device pane shows. The window owns the prompt every
// operation reports through.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/ui/panefilter.h"
#include "nerabell/ui/sdialog.h"
#include "platform/com/ptr.h"
#include "platform/ui/controls.h"

namespace nerabell {

class CPrompt;
class ImportExporterInsert;

class ImportExporter final : public SDialog {
public:
    ImportExporter(owl::TWindow* parent, IDirectoryInfo* localRoot, std::u16string_view localPath,
                   IDirectoryInfo* deviceRoot, std::u16string_view devicePath);
    ~ImportExporter() override;

    IPrompt* Prompt();
    // The window's measures that the panes lay themselves out with: the
    // copy buttons' size, the gap, the labels' offset above the type lists'
    // bottom and the type lists' height. Each out may be null.
    void GetLayoutMetrics(owl::TSize* arrow, int* gap, int* labelOffset, int* comboHeight) const;
    HRESULT GetPanePaths(BSTR* local, BSTR* device) const;
    void EnableControls();
    void DisableControls();
    HRESULT DisconnectDevices();
    HRESULT ConnectDevices();
    // The communication settings of the device shown; its pane keeps them
    // when they changed, and connected devices are connected again.
    void EditSettings();
    void ShowStatus();
    // The Disk/Memory menu at its button.
    void ShowDiskMemoryMenu();
    void ClearMemory();
    // A pane tells which directory it now shows.
    void PaneShows(ImportExporterInsert& pane, IDirectoryInfo* directory);
    // A pane found its device not connected: the window is not either.
    void DevicesDisconnected() { DisconnectDevices(); }
    // A warning in the prompt, answered with OK.
    void Refuse(const std::string& text);

    // For tests: both panes are listed and the controls enabled.
    bool Loaded() const { return loaded_; }
    ImportExporterInsert& LocalPane() { return *local_; }
    ImportExporterInsert& DevicePane() { return *device_; }
    // Copies the selection: toDevice true uploads, false downloads.
    HRESULT CopySelection(bool toDevice);
    // Types a pattern into the file-type box and leaves it.
    bool TypePattern(const std::string& pattern);
    // The keyboard command of an accelerator key (Alt with `key`); 0 for none.
    static unsigned AcceleratorCommand(int key);
    bool ChooseDeviceType(const std::string& name);
    std::string CurrentPattern() const { return pattern_; }
    std::string ButtonText(int id) const { return GetDlgItemText(id); }
    // The instrument model (or the device root) that Settings, Status and
    // Disk/Memory work on.
    IDirectoryInfo* DeviceObject() const { return deviceObject_.Get(); }

protected:
    void SetupWindow() override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void EvTimer(unsigned timerId) override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    bool EvCommandEnable(owl::TCommandEnabler& ce) override;
    void Destroy(int result = owl::IDCANCEL) override;

private:
    // Places the controls over a client area of this size.
    void Layout(int width, int height);
    // Measures the controls as the platform draws them.
    void MeasureControls();
    // The size the window keeps at least.
    owl::TSize DesignSize() const;
    void LoadPanes();
    void FillDeviceTypes();
    HRESULT SelectDeviceType(IDirectoryInfo* model);
    void SetFileTypes(const std::string& filter);
    void ApplyPattern(const std::string& pattern);
    void Refresh();
    void InstallAccelerators();
    void PatternTyped();
    // The device object as a device, null when it is not one.
    com::Ptr<IDeviceInfo> Device() const;

    // In pixels; see MeasureControls.
    struct Metrics {
        int margin = 8, gap = 6, buttonW = 80, buttonH = 26, arrowW = 36, arrowH = 26;
        int fileLabelW = 76, fileLabelH = 20, deviceLabelW = 84, deviceLabelH = 20;
        int topInset = 20, sideInset = 8, comboH = 28, labelOffset = 4;
    };
    Metrics metrics_;
    com::Ptr<IDirectoryInfo> localObject_, deviceObject_;
    std::u16string localPath_, devicePath_;
    std::string filter_;
    std::string pattern_;
    std::vector<FileType> fileTypes_;
    bool controlsEnabled_ = false;
    bool connected_ = false;
    bool loaded_ = false;
    bool typed_ = false;
    std::function<void()> previousPump_;
    CPrompt* prompt_ = nullptr;
    ImportExporterInsert* local_ = nullptr;
    ImportExporterInsert* device_ = nullptr;
    owl::TComboBox* fileTypesBox_ = nullptr;
    owl::TComboBox* deviceTypesBox_ = nullptr;
};

}  // namespace nerabell
