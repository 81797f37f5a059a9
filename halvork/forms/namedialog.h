#pragma once
// The name of a downloaded configuration, asked before it joins the list.

#include <functional>
#include <string>

#include "platform/ui/vcl/controls.h"

namespace halvork {

class TFormDownloadedConfigurationName : public vcl::TForm {
public:
    // `refusal` tells why a name cannot be taken (empty when it can); the
    // accepted name then stands in `name`.
    TFormDownloadedConfigurationName(std::string& name, std::function<std::string(const std::string&)> refusal);

    vcl::TEdit& EditDownloadedConfigName() { return *editName_; }
    vcl::TButton& ButtonOk() { return *buttonOk_; }
    vcl::TButton& ButtonCancel() { return *buttonCancel_; }

private:
    void EditDownloadedConfigNameChange();
    void EditDownloadedConfigNameEnter();
    void EditDownloadedConfigNameKeyPress(int& key);
    void ButtonOkClick();
    void Accept();

    std::string& name_;
    std::function<std::string(const std::string&)> refusal_;
    vcl::TLabel* label_;
    vcl::TEdit* editName_;
    vcl::TButton* buttonOk_;
    vcl::TButton* buttonCancel_;
};

// Removes a blank just typed before the caret: blanks cannot be typed into
// a configuration name (one pasted elsewhere stays).
void DropBlankBeforeCaret(vcl::TEdit& edit);

}  // namespace halvork
