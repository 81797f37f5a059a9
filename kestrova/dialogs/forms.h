#pragma once
// The conversion's forms as thin windows over the driver, on the window
// layer's form facade: the conversion dialog (inputs, the three outputs of
// each, options), the RINEX header dialog and the overwrite prompt. Everything they decide is the driver's.

#include <memory>
#include <string>
#include <vector>

#include "kestrova/convert/driver.h"
#include "platform/ui/controls.h"
#include "platform/ui/gauge.h"
#include "platform/ui/vcl/form.h"

namespace vcl {

// Yes / Yes To All / No for one existing file; closing it answers No.
class TYesNoYesToAll : public vcl::TForm {
public:
    explicit TYesNoYesToAll(const std::string& path);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmCancel() override;
    kestrova::ConversionUi::Overwrite Answer() const { return answer_; }

private:
    void ButtonYesClick();
    void ButtonYesToAllClick();
    void ButtonNoClick();
    owl::TStatic* image_;
    kestrova::ConversionUi::Overwrite answer_ = kestrova::ConversionUi::Overwrite::No;
};

// The modeless progress window of one conversion: a bar and Cancel.
class TVqzWaitForm : public vcl::TForm {
public:
    TVqzWaitForm(bool cancelAllowed, int64_t maximum, const std::string& title);
    void SetupWindow() override;
    void CmCancel() override { CancelClick(); }
    void CancelClick() { cancelled = true; }
    void ButtonCancelClick() { cancelled = true; }
    // The bar's place for `position` of `maximum`.
    void SetBarPosition(int64_t position);

    owl::TGauge* ProgressBar1;
    bool cancelAllowed;
    int64_t maximum;
    bool cancelled = false;
};

// The converter's progress display: shows a TVqzWaitForm while a file is
// converted; Cancel asks the converter to stop at its next epoch.
class PVqzProgressBar : public kestrova::PProgressBarAbstract {
public:
    static constexpr size_t kTitleSize = 64;

    ~PVqzProgressBar() override;
    void Setup(const std::string& title, int64_t size, bool cancellable) override;
    void Show() override;
    bool SetPosition(int64_t position) override;
    void Close() override;
    // The caption, also of a form already shown.
    void SetText(const std::string& title) override;
    // The form while it is shown, else null.
    TVqzWaitForm* Form() const { return form_.get(); }

private:
    std::string title_;  // at most kTitleSize bytes, whole characters
    int64_t maximum_ = 0;
    bool cancelAllowed_ = false;
    std::unique_ptr<TVqzWaitForm> form_;
};

// The RINEX header texts of one file, with the range checks of its numbers.
// The conversion's help topic of that context.
void ShowConversionHelp(owl::TWindow* owner, unsigned long context);

class TFormRinexHdrOptions : public vcl::TForm {
public:
    TFormRinexHdrOptions(const std::string& caption, kestrova::HeaderForm& form);
    void SetupWindow() override;
    void CmOk() override;
    bool Find(owl::TEventInfo& info) override;
    void ButtonHelpClick();

    // The message for an out-of-range or non-numeric height or offset, and
    // the edit to put the focus on; empty when all three are good.
    static std::string CheckNumbers(const kestrova::HeaderForm& form, int* badEdit);

private:
    void Store();
    kestrova::HeaderForm& form_;
};

class TFormRinexConvert : public vcl::TForm, public kestrova::ConversionUi {
public:
    TFormRinexConvert(const kestrova::PKestrovaProgramID& caller, int fileFamily, const std::string& hostDir);

    void SetupWindow() override;
    void CmOk() override;
    bool Find(owl::TEventInfo& info) override;

    // Input selection of the given files (what the file chooser returns).
    void SelectInputs(const std::vector<std::string>& paths);
    const std::vector<kestrova::ConversionFileNames>& Files() const { return files_; }
    int FamilySelection() const { return familySelection_; }
    // Takes the family from the file type shown ("Travek" 1, "Tavarin
    // Series" 2, else 0). Bound to no event: the family given at
    // construction decides the input filter.
    void ComboFileTypeChange();

    // ConversionUi
    void ShowError(const std::string& caption, const std::string& text) override;
    void ShowInfo(const std::string& caption, const std::string& text) override;
    void SetFocus(Focus focus) override;
    Overwrite AskOverwrite(const std::string& path) override;
    bool EditHeader(const std::string& caption, kestrova::HeaderForm& form) override;
    std::unique_ptr<kestrova::PProgressBarAbstract> CreateProgress() override;

private:
    void ButtonObsInputClick();
    void ComboBoxFileListChange();
    void ObsOutputFileChange();
    void EphOutputFileChange();
    void GloOutputFileChange();
    void ButtonObsOutputClick();
    void ButtonEphOutputClick();
    void ButtonGloOutputClick();
    void CheckGPSclick();
    void ButtonHelpClick();
    void ChooseOutput(int which);
    void ShowSelected();
    kestrova::ConversionFileNames* Selected();

    kestrova::PKestrovaProgramID caller_;
    int fileFamily_;
    int familySelection_ = 0;
    std::vector<kestrova::ConversionFileNames> files_;
    kestrova::ConversionDriver driver_;
    bool running_ = false;
    bool showing_ = false;
    owl::TComboBox* fileType_;
    owl::TComboBox* fileList_;
    owl::TEdit* ephInput_;
};

}  // namespace vcl
