#pragma once
// The progress window of one receiver operation: shown without being
// modal while the transmission engine runs, its caption and one label
// telling what happens.

#include <optional>
#include <string>

#include "halvork/link/transmission.h"
#include "platform/ui/vcl/controls.h"

namespace halvork {

class TFormTransmission : public vcl::TForm, public TransmissionView {
public:
    TFormTransmission();

    void SetCaption(const std::string& caption) override { vcl::TForm::SetCaption(caption); }
    void SetInfoText(const std::string& text) override;
    void SetBusy(bool busy) override;

    vcl::TLabel& InfoLabel() { return *infoLabel_; }

private:
    vcl::TLabel* infoLabel_;
    std::optional<vcl::TBusyCursor> busy_;
};

}  // namespace halvork
