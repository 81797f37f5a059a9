#pragma once
// The menu of a date/time edit's right button: it switches the program-wide
// time format between UTC and GPS time and shows the local offset when local
// time is in use (local time itself is chosen in the options).

#include "indep/convert/dtserv.h"
#include "platform/ui/eventhandler.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

inline constexpr unsigned CM_FORMAT_UTC = 1400;
inline constexpr unsigned CM_FORMAT_GPS = 1410;
inline constexpr unsigned CM_FORMAT_LOCAL = 1420;

class VDateTimeFormatChange : public virtual owl::TEventHandler {
public:
    // window owns the menu; server is the one whose format the menu shows and sets.
    VDateTimeFormatChange(owl::TWindow* window, VDateTimeServer* server) : window_(window), formatServer_(server) {}

    // Shows the menu at a point of the window's client area.
    void ShowFormatMenu(const owl::TPoint& clientPoint);
    bool Find(owl::TEventInfo& info) override;

    // The local offset shown beside "Local Time", in hours.
    double GetShownLocalOffset() const { return shownLocalOffset_; }
    void SetShownLocalOffset(double hours) { shownLocalOffset_ = hours; }

private:
    void CmUtc();
    void CmGps();
    void CeLocal(owl::TCommandEnabler& ce);

    owl::TWindow* window_;
    VDateTimeServer* formatServer_;
    double shownLocalOffset_ = 0;
};
