#pragma once
// A tab page that edits one latitude or longitude as degrees (control 111),
// minutes (112), seconds (113) and a hemisphere drop-down list (114) over a
// template given by the caller. The page takes and gives the angle in radians.

#include "platform/ui/validator.h"
#include "win/convert/dmsentry.h"
#include "win/owlext/sfttabs/tabsdlg.h"

namespace owl {
class TEdit;
class TComboBox;
}  // namespace owl

inline constexpr int IDC_DMS_DEGREES = 111;
inline constexpr int IDC_DMS_MINUTES = 112;
inline constexpr int IDC_DMS_SECONDS = 113;
inline constexpr int IDC_DMS_HEMISPHERE = 114;

class VDMSDPage : public TSftTabsPage {
public:
    // kind: kDMSLatitude or kDMSLongitude; decimals of the seconds, at most 10.
    VDMSDPage(owl::TWindow* parent, owl::TResId templateId, int kind, unsigned decimals,
              owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool CanClose() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    double GetAngle() const;
    void SetAngle(double radians);
    // With the transfer of the dialog: the angle as one 8-byte double.
    unsigned TransferAngle(double* buffer, owl::TTransferDirection direction);
    // Changed by the user since the last SetAngle.
    bool IsModified() const;
    // Returns whether the page itself is disabled.
    virtual bool EnableControls(bool enable);

    owl::TEdit* Degrees() const { return degrees_; }
    owl::TEdit* Minutes() const { return minutes_; }
    owl::TEdit* Seconds() const { return seconds_; }
    owl::TComboBox* Hemisphere() const { return hemisphere_; }

private:
    VDMSFields Fields() const;
    void Show(const VDMSFields& fields);
    void CheckDegrees(bool withMessage);

    unsigned decimals_;
    int kind_;
    owl::TEdit* degrees_;
    owl::TEdit* minutes_;
    owl::TEdit* seconds_;
    owl::TComboBox* hemisphere_;
    double lastAngle_ = 0;
    int hemisphereIndex_ = -1;
};
