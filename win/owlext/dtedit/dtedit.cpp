/*
 * Keeps a date edit and a time edit in step as two halves of one moment: a whole-day part and a
 * time of day, whose sum is formatted and whose joined text is parsed by the shared server. When
 * the focus leaves, the text and then the range are checked, the outcome is kept in focusState_,
 * and a message is posted so that DefaultProcessing can report it afterwards. Tab and closing run
 * the same range check, but show its message at once.
 */
#include "win/owlext/dtedit/dtedit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <wx/window.h>

#include "indep/except/vxbase.h"
#include "platform/ui/refocus.h"
#include "win/owlext/validatr/dtvalsrv.h"

namespace {

// The week is kept and the ticks since midnight are cut off, so DatePart(t) and TimeOfDay(t) add
// up to t again.
GPSTEMPS DatePart(const GPSTEMPS& t) { return GPSTEMPS(t.GetWeek(), t.GetTimeOfWeek() - t.GetTimeOfWeek() % kTicksPerDay); }
// Week 0 makes this a plain duration that Display can add to a date part without moving the week.
GPSTEMPS TimeOfDay(const GPSTEMPS& t) { return GPSTEMPS(0, t.GetTimeOfWeek() % kTicksPerDay); }

}  // namespace

VDateTimeEditClient::VDateTimeEditClient(owl::TWindow* parent, int id, VDateTimeServer* server, unsigned partFlags,
                                         VDateTimeEditClient* partner)
    : VDateTimeStateSimpleClientT<VEdit>(parent, id, nullptr, server, partFlags),
      VDateTimeFormatChange(this, server), partner_(partner) {
    if (partner) {
        // Each edit tells its role from its own flags; with equal flags both would take themselves
        // for the date, or both would take the other for it.
        vAssert(partner->partFlags_ != partFlags_);
        partner->partner_ = this;
    }
}

VDateTimeEditClient::~VDateTimeEditClient() {
    // The partner may have been joined to another edit since, so its pointer is cleared only while
    // it still leads here. The edit left over then works as a single one.
    if (partner_ && partner_->partner_ == this)
        partner_->partner_ = nullptr;
}

bool VDateTimeEditClient::Find(owl::TEventInfo& info) {
    return VDateTimeFormatChange::Find(info) || VEdit::Find(info);
}

// Each half is cut to 127 characters, so a pair gives at most 127 + 1 + 127 = 255.
std::string VDateTimeEditClient::CombinedText() const {
    if (!partner_)
        return GetText().substr(0, 127);
    const VDateTimeEditClient* date = (partFlags_ & VDateTimeServer::kDateBits) ? this : partner_;
    const VDateTimeEditClient* time = date == this ? partner_ : this;
    return (date->GetText().substr(0, 127) + " " + time->GetText().substr(0, 127)).substr(0, 255);
}

unsigned VDateTimeEditClient::CombinedFlags() const { return partFlags_ | (partner_ ? partner_->partFlags_ : 0); }

void VDateTimeEditClient::Display() {
    if (!partner_) {
        VDateTimeStateSimpleClientT<VEdit>::Display();
        return;
    }
    VDateTimeEditClient* date = (partFlags_ & VDateTimeServer::kDateBits) ? this : partner_;
    VDateTimeEditClient* time = date == this ? partner_ : this;
    // Formatted as one time, so an offset across midnight moves the date too.
    char text[256];
    server_->FormatTime(date->value_ + time->value_, static_cast<unsigned short>(CombinedFlags()), text, sizeof text,
                        " ");
    const std::string all = text;
    // The first blank parts the halves: "2003/05/17 12:00:00" becomes "2003/05/17" and "12:00:00".
    const std::size_t blank = all.find(' ');
    vAssert(!all.empty() && blank != std::string::npos && blank > 0 && blank + 1 < all.size());
    // SetupWindow displays too, and at that moment the partner's window may not have been created
    // yet.
    if (date->IsWindow())
        date->SetText(all.substr(0, blank));
    if (time->IsWindow())
        time->SetText(all.substr(blank + 1));
}

bool VDateTimeEditClient::ReadText() {
    if (partner_)
        return ReadPairText();
    GPSTEMPS parsed;
    // Parsing into a local keeps the former value_ when the text is bad; a pair is set to the null
    // time instead.
    if (!server_->StringToTime(GetText().substr(0, 127).c_str(), partFlags_, &parsed))
        return false;
    value_ = parsed;
    return true;
}

bool VDateTimeEditClient::ReadPairText() {
    VXCheckPtr(partner_);
    GPSTEMPS t;
    const bool ok = server_->StringToTime(CombinedText().c_str(), static_cast<unsigned short>(CombinedFlags()), &t);
    if (!ok)
        t = kNullGPSTime;
    VDateTimeEditClient* date = (partFlags_ & VDateTimeServer::kDateBits) ? this : partner_;
    VDateTimeEditClient* time = date == this ? partner_ : this;
    date->value_ = DatePart(t);
    time->value_ = TimeOfDay(t);
    return ok;
}

void VDateTimeEditClient::SetPairDateTime(const GPSTEMPS& value, bool display) {
    if (!partner_) {
        SetDateTime(value, display);
        return;
    }
    const bool thisIsDate = (partFlags_ & VDateTimeServer::kDateBits) != 0;
    // Only the partner's call displays, because it redraws both halves; displaying any earlier
    // would add a new half to an old one.
    value_ = thisIsDate ? DatePart(value) : TimeOfDay(value);
    partner_->SetDateTime(thisIsDate ? TimeOfDay(value) : DatePart(value), display);
}

unsigned VDateTimeEditClient::Transfer(GPSTEMPS* buffer, owl::TTransferDirection direction) {
    VXCheckPtr(buffer);
    // GetDateTime reads the text first, and in a pair it yields just this edit's half.
    if (direction == owl::tdGetData)
        *buffer = GetDateTime();
    else if (direction == owl::tdSetData) {
        value_ = *buffer;
        Display();
    }
    return 6;
}

bool VDateTimeEditClient::CheckRange(bool report) {
    auto* range = dynamic_cast<VDateTimeRangeValidator*>(GetValidator());
    if (!IsWindowEnabled() || !range)
        return true;
    GPSTEMPS t;
    // The check uses the text on screen rather than value_, so typing that has not been read yet
    // counts. Text that does not parse is checked as the null time.
    if (!server_->StringToTime(CombinedText().c_str(), static_cast<unsigned short>(CombinedFlags()), &t))
        t = kNullGPSTime;
    return range->IsInRange(t, report);
}

bool VDateTimeEditClient::IsOwnWindow(owl::HWND window) const {
    return window == GetHandle() || (partner_ && window == partner_->GetHandle());
}

void VDateTimeEditClient::EvKillFocus(owl::HWND gettingFocus) {
    int id = 0;
    // While a refocus is pending nothing is checked, so a further focus change does not start a
    // second report.
    if (GetValidator() && !owl::PendingRefocus() && FocusTargetId(gettingFocus, id)) {
        const bool leavesPair = !IsOwnWindow(gettingFocus);
        focusState_ = 0;
        if (!IsValid(false))
            focusState_ = 1;
        else if (leavesPair && !CheckRange(false))
            focusState_ = 2;
        if (focusState_ == 0) {
            if (partner_)
                ReadPairText();
            else
                ReadText();
        } else if (ValidatesOnFocusTo(id)) {
            // The message is posted, not sent, so that it is handled after this focus change has
            // finished.
            owl::SetPendingRefocus(this);
            GetParent()->PostMessage(owl::WM_CHILDINVALID, 0, reinterpret_cast<owl::TParam2>(GetHandle()));
        }
        if (leavesPair)
            VXCheckPtr(GetParent())->SendMessage(WM_DATETIME_FOCUSLOST, static_cast<owl::TParam1>(focusState_),
                                                 static_cast<owl::TParam2>(GetId()));
    }
    owl::TEdit::EvKillFocus(gettingFocus);
}

owl::TResult VDateTimeEditClient::DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) {
    if (msg == owl::WM_CHILDINVALID) {
        // State and pending refocus are cleared before anything is shown, so this failure is
        // reported once and the next loss of focus starts afresh.
        const int state = focusState_;
        focusState_ = 0;
        if (owl::PendingRefocus() == this)
            owl::SetPendingRefocus(nullptr);
        if (state == 2) {
            VXCheckPtr(dynamic_cast<VDateTimeRangeValidator*>(GetValidator()))->ShowRangeError();
            return 0;
        }
        vAssert(state == 0 || state == 1);
    }
    return VEdit::DefaultProcessing(msg, p1, p2);
}

bool VDateTimeEditClient::CanClose() {
    if (!IsValid(true))
        return false;
    if (CheckRange(true))
        return true;
    // If the partner has the focus it keeps it; otherwise this edit takes it, so the user ends up
    // in the pair.
    if (partner_ && partner_->GetHandle() && partner_->GetHandle()->HasFocus())
        partner_->SetFocus();
    else
        SetFocus();
    return false;
}

void VDateTimeEditClient::SetupWindow() {
    VDateTimeStateSimpleClientT<VEdit>::SetupWindow();
    owl::HWND self = GetHandle();
    if (!self)
        return;
    self->Bind(wxEVT_KEY_DOWN, [this, self](wxKeyEvent& e) {
        // Returning without Skip swallows the key, and the focus stays where it is.
        if (e.GetKeyCode() == WXK_TAB && GetHandle() == self && TabKey(e.ShiftDown()))
            return;
        e.Skip();
    });
}

owl::HWND VDateTimeEditClient::NextTabStop(bool backwards) const {
    const owl::HWND self = GetHandle();
    if (!self || !self->GetParent())
        return nullptr;
    const wxWindowList& siblings = self->GetParent()->GetChildren();
    std::vector<wxWindow*> order(siblings.begin(), siblings.end());
    auto at = std::find(order.begin(), order.end(), self);
    if (at == order.end())
        return nullptr;
    const std::size_t n = order.size();
    std::size_t i = static_cast<std::size_t>(at - order.begin());
    // The walk wraps round and stops before reaching the edit itself. With n = 5 and i = 0, the
    // first step goes to 1 forwards and to (0 + 5 - 1) % 5 = 4 backwards.
    for (std::size_t step = 1; step < n; ++step) {
        wxWindow* w = order[backwards ? (i + n - step) % n : (i + step) % n];
        if (!w->IsTopLevel() && w->IsShown() && w->IsEnabled() && w->CanAcceptFocusFromKeyboard())
            return w;
    }
    return nullptr;
}

bool VDateTimeEditClient::TabKey(bool backwards) {
    const owl::HWND next = NextTabStop(backwards);
    // The range check comes last because it shows the message; a move within the pair must not
    // trigger it.
    return next && !IsOwnWindow(next) && !CheckRange(true);
}

void VDateTimeEditClient::EvRButtonDown(unsigned, const owl::TPoint& point) { ShowFormatMenu(point); }
