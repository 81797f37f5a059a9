/*
 * Builds the status window from a resource made in code and fills its seven value fields when the
 * window is set up. Each field's initial text is its format, so the formats are collected first,
 * combined with the device's status by StatusTexts, and written back over themselves.
 */
#include "nerabell/ui/pellionstatus.h"

namespace nerabell {

namespace {

// The value fields' ids must run without gaps from kFirstField to kLastField, because SetupWindow
// walks that range; the fixed labels share -1.
owl::TDialogRes StatusResource()
{
    using K = owl::TControlKind;
    constexpr int kLabelX = 8, kLabelW = 62, kValueX = 71, kValueW = 58, kH = 9;
    owl::TDialogRes res;
    res.Caption = "Pellion Status";
    res.Cx = 136;
    res.Cy = 136;
    res.Controls = {
        {K::GroupBox, -1, "Device", 4, 4, 128, 48},
        {K::Static, -1, "Producr ID:", kLabelX, 16, kLabelW, kH},
        {K::Static, 351, "%s", kValueX, 16, kValueW, kH},
        {K::Static, -1, "Serial Number:", kLabelX, 27, kLabelW, kH},
        {K::Static, 352, "%s", kValueX, 27, kValueW, kH},
        {K::Static, -1, "Firmware version:", kLabelX, 38, kLabelW, kH},
        {K::Static, 353, "%s", kValueX, 38, kValueW, kH},
        {K::GroupBox, -1, "Memory", 4, 56, 128, 59},
        {K::Static, -1, "Used:", kLabelX, 68, kLabelW, kH},
        {K::Static, 354, "%d bytes", kValueX, 68, kValueW, kH},
        {K::Static, -1, "Free:", kLabelX, 79, kLabelW, kH},
        {K::Static, 355, "%d bytes", kValueX, 79, kValueW, kH},
        {K::Static, -1, "Total:", kLabelX, 90, kLabelW, kH},
        {K::Static, 356, "%d bytes", kValueX, 90, kValueW, kH},
        {K::Static, -1, "Number of files:", kLabelX, 101, kLabelW, kH},
        {K::Static, 357, "%d", kValueX, 101, kValueW, kH},
        {K::DefButton, owl::IDOK, "OK", 43, 119, 50, 14},
    };
    return res;
}

}  // namespace

PellionStatusDialog::PellionStatusDialog(owl::TWindow* parent, pellion::PellionDevice& device)
    : SDialog(parent, StatusResource(), kDialog, true), device_(device)
{
}

void PellionStatusDialog::SetupWindow()
{
    SDialog::SetupWindow();
    pellion::StatusFormats formats;
    // Field 351 goes to index 0 and 357 to index 6. All are read before the first is overwritten,
    // since the formats exist nowhere else.
    for (int id = kFirstField; id <= kLastField; ++id)
        formats[static_cast<size_t>(id - kFirstField)] = GetDlgItemText(id);
    const auto texts = pellion::StatusTexts(device_.ReadStatus(), formats);
    for (int id = kFirstField; id <= kLastField; ++id)
        SetDlgItemText(id, texts[static_cast<size_t>(id - kFirstField)]);
}

void RunPellionStatus(os::HWND owner, pellion::PellionDevice& device)
{
    // The dialog holds only a reference to the device, which must stay alive until Execute
    // returns.
    PellionStatusDialog dialog(owl::TWindow::GetWindowPtr(owner), device);
    dialog.Execute();
}

}  // namespace nerabell
