/*
 * Reads sections of the settings file and carries them over to the target window's bars and to the
 * shared date and time server. A changed section comes in by name through ApplySection, which
 * picks the matching work; InsertToolbar instead puts the tool bar into a decorated frame. Tool
 * bars come from a builder shared by all helpers, which must be set before one can be built.
 * Without a target or a builder the bar work does nothing.
 */
#include "win/options/hlpopdis.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "indep/convert/dtserv.h"
#include "indep/except/vxbase.h"
#include "indep/strutil/strutil.h"
#include "platform/ui/decoratedframe.h"
#include "win/options/timeopt.h"
#include "win/owlext/config/cfgmng.h"

using namespace owl;

namespace {

constexpr int kStatusBarId = 32040;
constexpr int kToolBarId = 32041;
constexpr int kToolbarResource = 200;
constexpr int kOneHour = 360000;  // hundredths of a second

// A static inside the function is made on first use, so the builder can be set whatever the order
// of start-up.
VOptionsHelper::TToolbarBuilder& Builder() {
    static VOptionsHelper::TToolbarBuilder builder;
    return builder;
}

// The number at the start of the text, as atof reads it but without the
// locale; 0 when there is none.
double LeadingNumber(const char* text) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are passed over here.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    // Stays 0 when from_chars finds no number or one out of range, as it then leaves the value
    // alone.
    double value = 0.0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

}  // namespace

TResult vDispatchOptionsChanged(TParam2 info, const std::function<void(const char*, int32_t)>& fn) {
    if (!info)
        vThrowAssert("win/options/hlpopdis", 27);
    const auto& record = *reinterpret_cast<const TOptionsChangedInfo*>(info);
    fn(record.Section, record.Value);
    return 0;
}

void VOptionsHelper::SetToolbarBuilder(TToolbarBuilder builder) { Builder() = std::move(builder); }

// The target is not owned and may be null; the methods that use it check for that.
VOptionsHelper::VOptionsHelper(const std::string& iniPath, TWindow* target)
    : iniPath_(iniPath), target_(target),
      config_(VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "", iniPath.c_str())) {}

// Defined here, where the configuration class is complete, as the unique_ptr must be able to
// delete it.
VOptionsHelper::~VOptionsHelper() = default;

// Section names match in any case. GENERAL returns false although it has been applied, so the
// result doesn't tell whether anything was done.
bool VOptionsHelper::ApplySection(const char* section, const void*) {
    if (!section)
        return false;
    if (iStrCmpI(section, "GENERAL") == 0) {
        ShowBar(kStatusBarId, "STATUSBAR");
        ShowBar(kToolBarId, "TOOLBAR");
        return false;
    }
    if (iStrCmpI(section, "TOOLBAR") == 0) {
        RebuildToolbar(kToolBarId, kToolbarResource, "MAIN", "TOOLBAR");
        return true;
    }
    if (iStrCmpI(section, "TIME") == 0) {
        ApplyTime();
        return true;
    }
    return false;
}

// Returns the stored state, true by default. A missing key is chosen by the bar's id, and an
// unknown id without a key is an assertion.
bool VOptionsHelper::IsBarVisible(int id, const char* key, const char* section, const bool* newValue) {
    if (!key)
        key = id == kStatusBarId ? "STATUSBAR" : id == kToolBarId ? "TOOLBAR" : nullptr;
    if (!key)
        vThrowAssert("win/options/hlpopdis", __LINE__);
    config_->SetSection(section ? section : "GENERAL");
    bool visible = true;
    config_->GetBool(key, &visible, true);
    // Written after the read, so the caller still gets the old state.
    if (newValue)
        config_->WriteInt(key, *newValue ? 1 : 0);
    return visible;
}

void VOptionsHelper::ShowBar(int id, const char* key, const char* section) {
    if (!target_)
        return;
    TWindow* bar = target_->ChildWithId(id);
    if (!bar)
        return;
    bool visible = IsBarVisible(id, key, section);
    // Before the bar has a window, its style alone is set and takes effect on creation.
    if (!bar->IsWindow()) {
        if (visible)
            bar->Attr.Style |= WS_VISIBLE;
        else
            bar->Attr.Style &= ~WS_VISIBLE;
        return;
    }
    // The command carries the bar's id but not the wanted state, so it is sent just when the two
    // differ.
    if (bar->IsWindowVisible() != visible)
        target_->HandleMessage(WM_COMMAND, static_cast<unsigned>(id), 0);
}

TControlBar* VOptionsHelper::BuildToolbar(int id, int resource, const char* key, const char* section) {
    if (!Builder())
        return nullptr;
    return Builder()(iniPath_, section ? section : "TOOLBAR", key, resource, id, target_);
}

void VOptionsHelper::InsertToolbar() {
    auto* frame = dynamic_cast<TDecoratedFrame*>(target_);
    if (!frame)
        return;
    TControlBar* bar = BuildToolbar(kToolBarId, kToolbarResource, "MAIN", "TOOLBAR");
    if (!bar)
        return;
    // The style is cleared before the insertion, so a hidden bar doesn't appear first.
    if (!IsBarVisible(kToolBarId))
        bar->Attr.Style &= ~WS_VISIBLE;
    bar->LayoutSession();
    frame->Insert(*bar, TDecoratedFrame::Top);
}

void VOptionsHelper::RebuildToolbar(int id, int resource, const char* key, const char* section) {
    TControlBar* bar = BuildToolbar(id, resource, key, section);
    // A bar without a window has nothing on screen to lay out or redraw.
    if (!bar || !bar->IsWindow())
        return;
    if (auto* frame = dynamic_cast<TDecoratedFrame*>(target_))
        frame->Layout();
    bar->LayoutSession();
    if (bar->IsWindowVisible())
        bar->Invalidate(true);
}

// Returns early, leaving the server as it was, when the format, the zone or the zone's comma is
// missing.
void VOptionsHelper::ApplyTime() {
    config_->SetSection("TIME");
    char format[32], zone[32];
    if (!config_->GetString("TIMEFORMAT", format, sizeof format))
        return;
    // UTCTIME gives 1, LOCALTIME 2 and other texts 0.
    int timeFormat = std::strcmp(format, "UTCTIME") == 0 ? 1 : std::strcmp(format, "LOCALTIME") == 0 ? 2 : 0;
    if (!config_->GetString("TIMEZONE", zone, sizeof zone))
        return;
    const char* comma = std::strchr(zone, ',');
    if (!comma)
        return;
    // The number after the comma is in hours and becomes hundredths of a second: 5.5 gives
    // 1980000, and daylight saving makes that 2340000.
    int offset = static_cast<int>(std::trunc(LeadingNumber(comma + 1) * 3600.0 * 100));
    bool daylight = false;
    config_->GetBool("DAYLIGHT", &daylight, false);
    // A user's offset is taken as typed: daylight saving belongs to standard zones.
    if (daylight && !bTimeZoneIsUser(*config_))
        offset += kOneHour;
    VDateTimeServer::Instance().SetTimeFormatAndOffset(timeFormat, offset);
}
