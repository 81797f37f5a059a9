#pragma once
// The progress window of one receiver operation: shown without being
// modal while the transmission engine runs, its caption, one label telling
// what happens, one naming the port and its device, and a Cancel button.

#include <functional>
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
    // Where the operation talks to the receiver ("COM3 (/dev/ttyUSB0)").
    void SetPlace(const std::string& place);
    // Called once when the user presses Cancel (or closes the window).
    void SetOnCancel(std::function<void()> cancel) { onCancel_ = std::move(cancel); }
    bool CancelPressed() const { return cancelled_; }

    vcl::TLabel& InfoLabel() { return *infoLabel_; }
    vcl::TLabel& PlaceLabel() { return *placeLabel_; }
    vcl::TButton& ButtonCancel() { return *buttonCancel_; }

private:
    void Cancel();
    void Repaint();

    vcl::TLabel* infoLabel_;
    vcl::TLabel* placeLabel_;
    vcl::TButton* buttonCancel_;
    std::optional<vcl::TBusyCursor> busy_;
    std::function<void()> onCancel_;
    bool cancelled_ = false;
};

}  // namespace halvork
