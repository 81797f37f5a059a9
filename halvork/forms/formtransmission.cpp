/*
 * Keeps a progress window alive while an operation blocks the thread. Changing the info or place
 * text runs Repaint, which paints and handles waiting events, so a press on Cancel is heard in the
 * middle of the operation. Cancel only records the wish and calls the callback; the window itself
 * stays open.
 */
#include "halvork/forms/formtransmission.h"

#include "platform/ui/msgthread.h"

namespace halvork {

TFormTransmission::TFormTransmission()
    : vcl::TForm("Sending Configuration", 363, 124),
      infoLabel_(new vcl::TLabel(this, 901, "Sending POWERUP configuration to the receiver...", 10, 20, 346, 40, true)),
      placeLabel_(new vcl::TLabel(this, 902, "", 10, 62, 346, 20)),
      buttonCancel_(new vcl::TButton(this, 903, "Cancel", 144, 90, 75, 25))
{
    buttonCancel_->OnClick = [this] { Cancel(); };
}

void TFormTransmission::SetInfoText(const std::string& text)
{
    infoLabel_->SetCaption(text);
    Repaint();
}

void TFormTransmission::SetPlace(const std::string& place)
{
    placeLabel_->SetCaption(place);
    Repaint();
}

void TFormTransmission::Repaint()
{
    // The operation blocks the event loop: paint now, and hear a Cancel.
    if (GetHandle() && IsWindowVisible()) {
        UpdateWindow();
        owl::PumpWaitingMessages();
    }
}

void TFormTransmission::Cancel()
{
    if (cancelled_)
        return;
    // Set before the callback runs, so a Cancel arriving during it returns at once.
    cancelled_ = true;
    buttonCancel_->SetEnabled(false);
    infoLabel_->SetCaption("Cancelling...");
    if (onCancel_)
        onCancel_();
}

void TFormTransmission::SetBusy(bool busy)
{
    if (busy)
        busy_.emplace();
    else
        busy_.reset();
}

}  // namespace halvork
