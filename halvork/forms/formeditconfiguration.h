#pragma once
// The configuration editor: the general fields, the File page, the RTK Base
// page and the port pages of one POWERUP configuration. It edits a copy of
// the caller's group and writes it back only when OK is accepted, so Cancel
// leaves the group as it was.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "halvork/core/group.h"
#include "halvork/forms/basepage.h"
#include "halvork/forms/portpages.h"
#include "platform/ui/vcl/controls.h"
#include "platform/ui/vcl/listview.h"
#include "platform/ui/vcl/pages.h"

namespace halvork {

class TFormEditConfiguration : public vcl::TForm {
public:
    TFormEditConfiguration(bool editing, std::vector<std::string> otherNames, ISGroup& group);
    ~TFormEditConfiguration() override;

    void SetWindowCaption(bool editing);
    int CountLogs() const;
    void UpdateLogCount();
    // The working copy (what OK will write back).
    const ISGroup& Edited() const { return *edited_; }
    int HelpContext() const { return editing_ ? 3 : 2; }

    vcl::TEdit& EditConfigurationName() { return *editName_; }
    vcl::TEdit& EditDescription() { return *editDescription_; }
    vcl::TComboBox& ComboElevMask() { return *comboElevMask_; }
    vcl::TComboBox& ComboBoxMode() { return *comboBoxMode_; }
    vcl::TLabel& LabelLogCount() { return *labelLogCount_; }
    vcl::TPageControl& PageControlFile() { return *pageControl_; }
    vcl::TCheckBox& CheckBoxFileLogDataToDisk() { return *checkRecord_; }
    vcl::TCheckBox& CheckBoxFileLogIncludeGLONASS() { return *checkGlonass_; }
    vcl::TComboBox& ComboBoxFileMinSatellites() { return *comboMinSat_; }
    vcl::TComboBox& ComboBoxFileLogRate() { return *comboRate_; }
    vcl::TListView& ListViewFileDataLogs() { return *listFileLogs_; }
    vcl::TCheckBox& CheckBoxFileLogPoint() { return *checkPoint_; }
    vcl::TEdit& EditFilePointName() { return *editPointName_; }
    vcl::TEdit& EditFileAntennaHeight() { return *editAntennaHeight_; }
    vcl::TTabSheet& TabSheetRTKBase() { return *rtkBase_.sheet; }
    vcl::TCheckBox& CheckBoxBaseConfigure() { return *rtkBase_.configure; }
    vcl::TRadioButton& RadioButtonBaseFixedKnown() { return *rtkBase_.fixedKnown; }
    vcl::TRadioButton& RadioButtonBaseFixedAverage() { return *rtkBase_.fixedAverage; }
    vcl::TEdit& EditBaseLatDegrees() { return *rtkBase_.latDegrees; }
    vcl::TEdit& EditBaseLatMinutes() { return *rtkBase_.latMinutes; }
    vcl::TEdit& EditBaseLatSeconds() { return *rtkBase_.latSeconds; }
    vcl::TComboBox& ComboBoxBaseNorthing() { return *rtkBase_.northing; }
    vcl::TEdit& EditBaseLonDegrees() { return *rtkBase_.lonDegrees; }
    vcl::TEdit& EditBaseLonMinutes() { return *rtkBase_.lonMinutes; }
    vcl::TEdit& EditBaseLonSeconds() { return *rtkBase_.lonSeconds; }
    vcl::TComboBox& ComboBoxBaseLonEasting() { return *rtkBase_.easting; }
    vcl::TEdit& EditBaseEllHeight() { return *rtkBase_.ellHeight; }
    vcl::TComboBox& ComboBoxBasePosAvgTime() { return *rtkBase_.avgTime; }
    vcl::TRadioButton& RadioButtonBaseDefaultID() { return *rtkBase_.defaultId; }
    vcl::TRadioButton& RadioButtonBaseSpecifyID() { return *rtkBase_.specifyId; }
    vcl::TComboBox& ComboBoxBaseTxFormat() { return *rtkBase_.txFormat; }
    vcl::TEdit& EditBaseID() { return *rtkBase_.id; }
    vcl::TLabel& LabelBaseNote() { return *rtkBase_.note; }
    // Every control of the RTK Base page (for the enabling rules).
    const RtkBasePage& BaseRtkControls() const { return rtkBase_; }
    vcl::TButton& ButtonOK() { return *buttonOK_; }
    vcl::TButton& ButtonCancel() { return *buttonCancel_; }

    // The port pages: 0 COM1, 1 COM2, 2 internal radio, 3 Bluetooth; the
    // rover's 0 COM1, 1 COM2, 2 internal radio, 3 XCOM2, 4 XCOM3.
    BaseOutputPage& BasePage(int index) { return basePages_.at(static_cast<size_t>(index)); }
    RoverPortPage& RoverPage(int index) { return roverPages_.at(static_cast<size_t>(index)); }

    // The user's choice of a mode (ComboBoxModeChange with the list as sender).
    void ComboBoxModeChange(bool fromUser);
    // Leaving the station ID edit (its OnExit).
    void EditBaseIDExit();

    void LoadCom1Page() { LoadOutputPage(0); }
    void LoadCom2Page() { LoadOutputPage(1); }
    void LoadRadioPage() { LoadOutputPage(2); }
    void LoadBluetoothPage();
    void UpdateCom1Page() { UpdateOutputPage(0); }
    void UpdateCom2Page() { UpdateOutputPage(1); }
    void UpdateRadioPage() { UpdateOutputPage(2); }
    void UpdateBluetoothPage() { UpdateOutputPage(3); }
    void SaveCom1Page() { SaveOutputPage(0, 0, kLogCom1); }
    void SaveCom2Page() { SaveOutputPage(1, 1, kLogCom2); }
    void SaveRadioPage() { SaveOutputPage(2, 2, kLogAux); }
    void SaveXCom2Output() { SaveOutputPage(3, 3, kLogXCom2); }
    void SaveXCom3Output() { SaveOutputPage(3, 4, kLogXCom3); }
    void LoadRoverCom1Page() { LoadRoverPage(0); }
    void LoadRoverCom2Page() { LoadRoverPage(1); }
    void LoadRoverAuxPage() { LoadRoverPage(2); }
    void LoadRoverXCom2Page() { LoadRoverPage(3); }
    void LoadRoverXCom3Page() { LoadRoverPage(4); }
    void UpdateRoverCom1Settings() { UpdateRoverSettings(0); }
    void UpdateRoverCom2Settings() { UpdateRoverSettings(1); }
    void SaveRoverCom1Page() { SaveRoverPage(0); }
    void SaveRoverCom2Page() { SaveRoverPage(1); }
    void SaveRoverAuxPage() { SaveRoverPage(2); }
    void SaveRoverXCom2Page() { SaveRoverPage(3); }
    void SaveRoverXCom3Page() { SaveRoverPage(4); }
    // Rebuilds the default log set of the page that owns `view`.
    void BuildPortLogList(vcl::TListView& view);
    // Each base output page's "not an RTK base" panel shows while the base
    // is off and that page is in front.
    void UpdateInactivePanels();

    void LoadBasePage();
    void SaveBasePage();
    void UpdateBasePage();
    void UpdateBasePositionControls();
    void UpdateBaseIdControls();
    // Keeps the station ID edit and the group's Id valid for the chosen format.
    void CheckStationId(bool partialEntry);

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    void LoadGroup();
    void LoadFilePage();
    void UpdateFilePage();
    void SaveFilePage();
    void BuildFileLogList(bool glonassData);
    void FillLogListView(const std::vector<Log>& logs, vcl::TListView& view, std::vector<Log>& shown);
    void ClearLogListView(vcl::TListView& view, std::vector<Log>& shown);
    void BuildBasePage();
    void CheckBoxBaseConfigureClick();
    void RadioButtonBaseClick() { UpdateBasePositionControls(); }
    void RadioButtonBaseIDClick();
    void ComboBoxBaseTxFormatChange();
    void EditBaseIDChange();
    // OK with an RTCA station ID shorter than 4 characters: the page's exit check.
    bool RefuseShortRtcaId();
    // The base pages' inactive panels in front of their pages' controls.
    void InactivePanelsToFront();
    void BuildPortPages();
    void BuildCommSettings(CommSettingControls& comm, vcl::TTabSheet* sheet, const char* port, ComPortSettings* copy,
                           const char* note, const std::function<void()>& onClick);
    void LoadOutputPage(int page);
    void LoadOutputControls(int page, const ComPortCorrections& record);
    void UpdateOutputPage(int page);
    void SaveOutputPage(int page, int record, int8_t portCode);
    void ComboBoxTxFormatChange(int page);
    void LoadRoverPage(int page);
    void RoverUsePortComboBoxChange(int page);
    void UpdateRoverSettings(int page);
    void SaveRoverPage(int page);
    void ButtonComSettingEditClick(CommSettingControls& comm);
    int BluetoothPortChoice() const;
    void EditConfigurationNameChange();
    void EditNumericTextChange(vcl::TEdit& sender);
    void ButtonOKClick();
    bool Refuse(const std::string& text);

    bool editing_;
    std::vector<std::string> otherNames_;
    ISGroup& group_;
    std::unique_ptr<ISGroup> edited_;
    std::vector<Log> fileLogs_;  // the logs the file list shows, in its order
    bool loading_ = false;
    bool keepStoredLogs_ = false;  // the list shows the group's own logs
    // The port settings being edited: base COM1, COM2; rover COM1, COM2.
    std::array<ComPortSettings, 2> baseSettings_;
    std::array<ComPortSettings, 2> roverSettings_;
    std::array<BaseOutputPage, 4> basePages_;
    std::array<RoverPortPage, kPortCount> roverPages_;
    RtkBasePage rtkBase_;
    int nextId_ = 900;

    vcl::TEdit* editName_;
    vcl::TEdit* editDescription_;
    vcl::TComboBox* comboElevMask_;
    vcl::TComboBox* comboBoxMode_;
    vcl::TLabel* labelLogCount_;
    vcl::TPageControl* pageControl_;
    vcl::TTabSheet* tabSheetFile_;
    vcl::TCheckBox* checkRecord_;
    vcl::TCheckBox* checkGlonass_;
    vcl::TGroupBox* groupLogging_;
    vcl::TRadioButton* radioStandard_;
    vcl::TRadioButton* radioCustom_;
    vcl::TLabel* labelMinSat_;
    vcl::TComboBox* comboMinSat_;
    vcl::TLabel* labelRate_;
    vcl::TComboBox* comboRate_;
    vcl::TListView* listFileLogs_;
    vcl::TGroupBox* groupPoint_;
    vcl::TCheckBox* checkPoint_;
    vcl::TLabel* labelPointName_;
    vcl::TEdit* editPointName_;
    vcl::TLabel* labelAntennaModel_;
    vcl::TEdit* editAntennaHeight_;
    vcl::TEdit* editAntennaSN_;
    vcl::TButton* buttonOK_;
    vcl::TButton* buttonCancel_;
    vcl::TButton* buttonHelp_;
};

}  // namespace halvork
