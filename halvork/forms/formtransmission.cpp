#include "halvork/forms/formtransmission.h"

namespace halvork {

TFormTransmission::TFormTransmission()
    : vcl::TForm("Sending Configuration", 363, 74),
      infoLabel_(new vcl::TLabel(this, 901, "Sending POWERUP configuration to the receiver...", 10, 20, 346, 40, true))
{
}

void TFormTransmission::SetInfoText(const std::string& text)
{
    infoLabel_->SetCaption(text);
    // The operation blocks the event loop: paint now.
    if (GetHandle())
        UpdateWindow();
}

void TFormTransmission::SetBusy(bool busy)
{
    if (busy)
        busy_.emplace();
    else
        busy_.reset();
}

}  // namespace halvork
