#pragma once
// The configuration editor: the general fields and the File page of one
// POWERUP configuration. It edits a copy of the caller's group and writes
// it back only when OK is accepted, so Cancel leaves the group as it was.

#include <memory>
#include <string>
#include <vector>

#include "halvork/core/group.h"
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
    vcl::TButton& ButtonOK() { return *buttonOK_; }
    vcl::TButton& ButtonCancel() { return *buttonCancel_; }

    // The user's choice of a mode (ComboBoxModeChange with the list as sender).
    void ComboBoxModeChange(bool fromUser);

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
    void EditConfigurationNameChange();
    void EditNumericTextChange();
    void ButtonOKClick();
    bool Refuse(const std::string& text);

    bool editing_;
    std::vector<std::string> otherNames_;
    ISGroup& group_;
    std::unique_ptr<ISGroup> edited_;
    std::vector<Log> fileLogs_;  // the logs the file list shows, in its order
    bool loading_ = false;
    bool keepStoredLogs_ = false;  // the list shows the group's own logs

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
