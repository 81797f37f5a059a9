/*
 * Shows a fixed window with a picture, three lines of text and an OK button. The picture is drawn
 * by PaintPicture, which the constructor sets as the image control's paint handler and which works
 * from the client rectangle it is given.
 */
#include "halvork/forms/formabout.h"

#include "platform/ui/gdiobjects.h"

namespace halvork {

namespace {

enum : int { IDC_IMAGE = 401, IDC_VERSION, IDC_NOTICE1, IDC_NOTICE2, IDC_ABOUT_OK };

// The picture: the library's name on a band of the suite's blue.
void PaintPicture(owl::TDC& dc, const owl::TRect& client)
{
    // The whole area is filled before the band, since the other order would cover the band.
    dc.FillRect(client, owl::TBrush(owl::TColor(24, 64, 128)));
    // The lowest 36 pixels: in an area 198 high the band runs from 162 to 198, and the title is
    // centred in the 162 above it.
    owl::TRect band(client.left, client.bottom - 36, client.right, client.bottom);
    dc.FillRect(band, owl::TBrush(owl::TColor(240, 200, 64)));
    // Without this the text would be drawn on boxes of the background colour instead of on the two
    // fills.
    dc.SetBkMode(owl::TRANSPARENT);
    dc.SetTextColor(owl::TColor(255, 255, 255));
    owl::TRect title(client.left, client.top, client.right, client.bottom - 36);
    dc.DrawText("POWERUP Configuration Manager", title, owl::DT_CENTER | owl::DT_VCENTER | owl::DT_SINGLELINE);
    dc.SetTextColor(owl::TColor(24, 64, 128));
    dc.DrawText("HLQ Hv series receivers", band, owl::DT_CENTER | owl::DT_VCENTER | owl::DT_SINGLELINE);
}

}  // namespace

TFormAbout::TFormAbout()
    : vcl::TForm("", 464, 311, true),
      aboutImage_(new vcl::TImage(this, IDC_IMAGE, 39, 0, 385, 198)),
      label1_(new vcl::TLabel(this, IDC_VERSION, "Version 9.3.1", 166, 207, 260, 18)),
      label2_(new vcl::TLabel(this, IDC_NOTICE1, "Copyright (c) the Orbelle developers.", 166, 226, 280, 18)),
      label3_(new vcl::TLabel(this, IDC_NOTICE2, "All rights reserved.", 166, 246, 280, 18)),
      button1_(new vcl::TButton(this, IDC_ABOUT_OK, "OK", 186, 276, 92, 30))
{
    aboutImage_->OnPaint = PaintPicture;
    button1_->OnClick = [this] { Button1Click(); };
}

// Closing so ends the modal showing with Cancel, as the system menu would.
void TFormAbout::Button1Click() { SetModalResult(vcl::mrCancel); }

}  // namespace halvork
