/*
 * Offers the time formats in a popup menu and passes a choice of UTC or GPS time to the format
 * server. ShowFormatMenu marks the format the server reports as current, and the menu's commands
 * come back through Find. Local time is listed but cannot be chosen here.
 */
#include "win/owlext/dtedit/dtchange.h"

#include <string>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/menu.h"

bool VDateTimeFormatChange::Find(owl::TEventInfo& info) {
    // Local time has an enabler but no command handler, which keeps its item display-only.
    static const owl::TResponseTable table{
        owl::OnCommand(CM_FORMAT_UTC, &VDateTimeFormatChange::CmUtc),
        owl::OnCommand(CM_FORMAT_GPS, &VDateTimeFormatChange::CmGps),
        owl::OnCommandEnable(CM_FORMAT_LOCAL, &VDateTimeFormatChange::CeLocal),
    };
    return table.Find(*this, info) || owl::TEventHandler::Find(info);
}

void VDateTimeFormatChange::ShowFormatMenu(const owl::TPoint& clientPoint) {
    VXCheckPtr(window_);
    owl::TPopupMenu menu;
    const int format = VXCheckPtr(formatServer_)->GetTimeFormat();
    // Depends on the format constants being consecutive, with GPS lowest and local highest.
    vAssert(format >= VDateTimeServer::kFormatGPS && format <= VDateTimeServer::kFormatLocal);
    menu.AppendMenu(owl::MF_STRING | (format == VDateTimeServer::kFormatUTC ? owl::MF_CHECKED : 0), CM_FORMAT_UTC,
                    "UTC Time");
    menu.AppendMenu(owl::MF_STRING | (format == VDateTimeServer::kFormatGPS ? owl::MF_CHECKED : 0), CM_FORMAT_GPS,
                    "GPS Time");
    std::string local = "Local Time";
    // The offset is added only while local time is in use.
    if (format == VDateTimeServer::kFormatLocal) {
        const int minutes = static_cast<int>(shownLocalOffset_ * 60);
        local += " (" + std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60) + ")";
    }
    // Local time is chosen in the options, not here.
    menu.AppendMenu(owl::MF_STRING | owl::MF_GRAYED |
                        (format == VDateTimeServer::kFormatLocal ? owl::MF_CHECKED : 0),
                    CM_FORMAT_LOCAL, local);
    // The menu is placed in screen coordinates, so the client point is converted first.
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, window_->ClientToScreen(clientPoint), *window_);
}

void VDateTimeFormatChange::CmUtc() { formatServer_->SetTimeFormat(VDateTimeServer::kFormatUTC); }
void VDateTimeFormatChange::CmGps() { formatServer_->SetTimeFormat(VDateTimeServer::kFormatGPS); }
// Without it the menu's enablers would turn the greyed item back on.
void VDateTimeFormatChange::CeLocal(owl::TCommandEnabler& ce) { ce.Enable(false); }
