#pragma once
// The Time tab of the options dialog: GPS, UTC or local time, and for local
// time a standard zone of the time-zone file (with an optional daylight
// hour) or the user's own offset, with a preview of the moment the page was
// opened (VTimeOptions).

#include "indep/convert/gpstemps.h"
#include "win/options/tabsbase.h"
#include "win/options/timeopt.h"
#include "win/options/timezones.h"

namespace owl {
class TCheckBox;
class TComboBox;
class TEdit;
class TRadioButton;
}  // namespace owl

class VOptionsTimeDPage : public VOptionsSftTabsDPage {
public:
    VOptionsTimeDPage(owl::TWindow* parent, const std::string& iniFileName, const std::string& timeZoneFilePath,
                      owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool CanClose() override;
    bool Save() override;
    bool Find(owl::TEventInfo& info) override;

    void ZoneKindChanged();
    void FormatOrZoneChanged();
    // The user offset as typed: the preview follows at once.
    void OffsetChanged();

    // The moment the preview shows (the clock's when the page is set up).
    void SetNow(const GPSTEMPS& now);
    const VTimeOptions& Options() const { return options_; }
    const std::vector<std::string>& Zones() const { return zones_.names; }

private:
    void ReadControls();
    void ShowOptions();
    void ShowPreview();

    owl::TComboBox *format_, *zones_list_;
    owl::TEdit *preview_, *offset_;
    owl::TRadioButton *standard_, *user_;
    owl::TCheckBox* daylight_;
    std::string zoneFile_;
    GPSTEMPS now_;
    bool nowSet_ = false;
    bool setUp_ = false;  // the controls hold the options
    VTimeZoneList zones_;
    VTimeOptions options_;
};
