#pragma once
// The configuration manager window: the stored configurations of one
// receiver series, their editing, and sending, clearing and downloading a
// receiver's POWERUP group over a serial port or Bluetooth. Configurations
// reach the groups file, and the port "setup.ini", only when it closes.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "halvork/core/groupmanager.h"
#include "halvork/forms/knownreceivers.h"
#include "halvork/forms/receiveraccess.h"
#include "platform/ui/vcl/controls.h"

namespace halvork {

class TFormSelectConfiguration : public vcl::TForm {
public:
    // `showAbout` 0 hides the About button. `programFolder` ends with a
    // separator; the "setup.ini" of older versions lay in it (taken over
    // into the settings folder once). `bluetoothFolder` is where the
    // Bluetooth library is looked for (the program's folder when empty).
    TFormSelectConfiguration(char showAbout, std::filesystem::path programFolder, os::RegistryStore registry,
                             std::unique_ptr<ReceiverAccess> receivers,
                             std::filesystem::path bluetoothFolder = {});
    ~TFormSelectConfiguration() override;

    void UpdateButtons();
    void FillConfigurationList();
    void FillPortList();
    void LoadPortSetting();
    void SavePortSetting();
    std::string MakeDefaultName() const;

    // Known receivers.
    bool LoadKnownReceivers() { return known_.LoadKnownReceivers(); }
    bool SaveKnownReceivers() { return known_.SaveKnownReceivers(); }
    void FillReceiverList();
    bool GetBluetoothAddressFromName(const std::string& name, BluetoothAddress& address) const
    {
        return known_.GetBluetoothAddressFromName(name, address);
    }
    const KnownReceiverList& KnownReceivers() const { return known_; }

    ISGroupManager& Groups() { return *groups_; }
    bool BluetoothMode() const;

    vcl::TGroupBox& GroupBoxConfigurations() { return *groupBoxConfigurations_; }
    vcl::TComboBox& ComboBoxConnectionType() { return *comboBoxConnectionType_; }
    vcl::TLabel& LabelReceiver() { return *labelReceiver_; }
    vcl::TComboBox& CbComPortName() { return *cbComPortName_; }
    vcl::TButton& BitBtnBluetoothDiscovery() { return *bitBtnBluetoothDiscovery_; }
    vcl::TListBox& ListBoxConfigurations() { return *listBoxConfigurations_; }
    vcl::TButton& ButtonSendConfiguration() { return *buttonSend_; }
    vcl::TButton& ButtonClearConfiguration() { return *buttonClear_; }
    vcl::TButton& ButtonReceiveConfiguration() { return *buttonReceive_; }
    vcl::TButton& ButtonConfigurationAdd() { return *buttonAdd_; }
    vcl::TButton& ButtonConfigurationEdit() { return *buttonEdit_; }
    vcl::TButton& ButtonConfigurationDelete() { return *buttonDelete_; }
    vcl::TLabel& LabelConfigurationDescription() { return *labelConfigurationDescription_; }
    vcl::TLabel& LabelLongDesc() { return *labelLongDesc_; }
    vcl::TButton& ButtonClose() { return *buttonClose_; }
    vcl::TButton& ButtonAbout() { return *buttonAbout_; }
    vcl::TButton& HelpButton() { return *helpButton_; }

    // The handlers, as the controls call them.
    void ListBoxConfigurationsClick();
    void ComboBoxConnectionTypeChange();
    void CbComPortNameChange();
    void BitBtnBluetoothDiscoveryClick();
    void ButtonConfigurationAddClick();
    void EditConfiguration();
    void ButtonConfigurationDeleteClick();
    void ButtonSendConfigurationClick();
    void ButtonClearConfigurationClick();
    void ButtonReceiveConfigurationClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    std::vector<std::string> OtherNames(int except) const;
    int SelectedGroup() const;
    // "setup.ini" in the settings folder, taken over from the program folder.
    std::filesystem::path SettingsFile() const;
    void SelectEntryWithTag(int tag);
    std::string RefuseName(const std::string& name) const;
    // Writes the list to the groups file as soon as the user has changed it,
    // so that a change is kept whatever becomes of the window afterwards.
    void KeepGroupsOnDisk();

    std::unique_ptr<ISGroupManager> groups_;
    std::filesystem::path programFolder_;
    std::unique_ptr<ReceiverAccess> receivers_;
    std::filesystem::path bluetoothFolder_;
    KnownReceiverList known_;

    vcl::TGroupBox* groupBoxConfigurations_;
    vcl::TLabel* labelConnection_;
    vcl::TComboBox* comboBoxConnectionType_;
    vcl::TLabel* labelReceiver_;
    vcl::TComboBox* cbComPortName_;
    vcl::TButton* bitBtnBluetoothDiscovery_;
    vcl::TListBox* listBoxConfigurations_;
    vcl::TButton* buttonSend_;
    vcl::TButton* buttonClear_;
    vcl::TButton* buttonReceive_;
    vcl::TButton* buttonAdd_;
    vcl::TButton* buttonEdit_;
    vcl::TButton* buttonDelete_;
    vcl::TLabel* labelConfigurationDescription_;
    vcl::TLabel* labelLongDesc_;
    vcl::TButton* buttonClose_;
    vcl::TButton* buttonAbout_;
    vcl::TButton* helpButton_;
};

}  // namespace halvork
