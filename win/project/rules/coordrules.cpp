/*
 * Keeps one point as WGS84 and derives the displayed values from it in the chosen definition.
 * Setup comes first: it fills the list and then goes through ChangeProjection, just as a user's
 * choice does. Typed values travel the other way, through GetCoordinate and ConvertToGeographic,
 * and must do so before the definition changes, because they mean something only in the definition
 * they were typed in. Projection errors during a conversion are caught here and told to the user
 * through the messenger.
 */
#include "win/project/rules/coordrules.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "indep/project/prjgctp.h"
#include "indep/project/projdef.h"
#include "indep/project/projerr.h"
#include "indep/project/projexec.h"
#include "win/project/rules/pagerules.h"
#include "win/project/rules/projlist.h"

std::string sLoadUnitLabel(double unitFactor) {
    // The factors are compared exactly, so 0.3048006 matches neither kind of feet and gets the
    // working-units label.
    if (unitFactor == 0.3048) return sProjText(kTextUnitIntlFeet);
    if (unitFactor == 0.30480060960122) return sProjText(kTextUnitUsFeet);
    if (unitFactor == 1.0) return sProjText(kTextUnitMeters);
    return sProjText(kTextUnitWorking);
}

VCoordinateEntryRules::VCoordinateEntryRules(VProjectionFiles files, int16_t configuredId, VProjMessenger& messenger)
    : files_(std::move(files)), messenger_(messenger), currentId_(configuredId), referenceId_(configuredId) {}

void VCoordinateEntryRules::FillProjectionList() {
    // Opened before the old list is cleared, so a failure to open it leaves that list in place.
    // The two vectors are filled in step, and one index serves both.
    VProjectionListIterator it(files_);
    texts_.clear();
    entries_.clear();
    while (it) {
        const VProjectionDef& d = it++;
        const std::string label = sLoadUnitLabel(d.unitFactor);
        texts_.push_back(sRecordText(d.name).substr(0, 99) + " " + label);
        entries_.push_back({d.id, d.type, label});
    }
}

int VCoordinateEntryRules::IndexOfId(int16_t id) const {
    // Starts at 1 because entry 0 is also the answer for no match. An empty list gives 0 as well,
    // so callers test for that first.
    for (std::size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].id == id) return static_cast<int>(i);
    return 0;
}

void VCoordinateEntryRules::Setup() {
    FillProjectionList();
    if (entries_.empty()) return;
    index_ = -1;
    const int chosen = IndexOfId(referenceId_);
    currentId_ = entries_[static_cast<std::size_t>(chosen)].id;
    currentType_ = entries_[static_cast<std::size_t>(chosen)].type;
    // The reference follows the entry really chosen. If the configured id 7 is missing and the
    // first entry has id 3, both ids become 3 and no change of projection is reported.
    referenceId_ = currentId_;
    ChangeProjection(chosen, std::nullopt);
}

bool VCoordinateEntryRules::Geographic() const { return currentType_ == kProjTypeGeographic; }

std::string VCoordinateEntryRules::UnitLabel() const {
    return index_ >= 0 ? entries_[static_cast<std::size_t>(index_)].unitLabel : std::string();
}

namespace {

// A position in the middle of a signed UTM zone, which makes the converter
// read easting and northing in that zone.
VCoordinate ZoneCentre(int zone) {
    // Zones are 6 degrees wide, counted from 180 degrees west: zone 32 gives 31 * 6 - 177 = 9
    // degrees east, zone 1 gives 177 west. The sign only selects 45 degrees north or south.
    const double lon = ((std::abs(zone) - 1) * 6 - 177) * M_PI / 180;
    return VCoordinate(lon, zone < 0 ? -M_PI / 4 : M_PI / 4, 0);
}

}  // namespace

bool VCoordinateEntryRules::ZoneFromPosition() const {
    return index_ >= 0 && entries_[static_cast<std::size_t>(index_)].type == kProjTypeUtmAuto;
}

std::string VCoordinateEntryRules::ZoneText() const {
    if (zone_ == 0) return {};
    return std::to_string(std::abs(zone_)) + (zone_ < 0 ? "S" : "N");
}

bool VCoordinateEntryRules::SetTypedZone(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    int number = 0, digits = 0;
    // Stopping after three digits keeps the number small: "032N" is read as 32, while "132N" fails
    // the range check below.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3; ++at, ++digits)
        number = number * 10 + (text[at] - '0');
    at = text.find_first_not_of(' ', at);
    const char hemisphere = at < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[at]))) : 0;
    const bool rest = at < text.size() && text.find_first_not_of(' ', at + 1) != std::string::npos;
    if (digits == 0 || number < 1 || number > 60 || (hemisphere != 'N' && hemisphere != 'S') || rest) {
        messenger_.Tell(kTextUtmZoneUnreadable, {text});
        return false;
    }
    // " 32 s " is stored as -32. A rejected text returns earlier and leaves the previous typed
    // zone in force.
    typedZone_ = hemisphere == 'S' ? -number : number;
    return true;
}

void VCoordinateEntryRules::ConvertFromGeographic() {
    if (entries_.empty()) return;
    try {
        std::unique_ptr<VProjectionConverter> c(
            VProjectionConverterBuilder().BuildFromGeographic(files_, currentId_, false));
        VCoordinate v = wgs84_;
        c->Convert(&v);
        displayed_ = v;
        // The zone is read from static state, so it is fetched right after the conversion. Both
        // zones are set alike, so that only a zone typed later counts as a change.
        zone_ = typedZone_ = ZoneFromPosition() ? VProjectionUTMAuto::CurrentZone() : 0;
    } catch (const VXProjection&) {
        messenger_.Tell(kTextProjCannotProject);
    }
}

bool VCoordinateEntryRules::ConvertToGeographic() {
    if (entries_.empty()) return true;
    try {
        // Typed values of a zone that follows the position are in the zone
        // the user gave, not in that of the point's previous position.
        const bool zoned = ZoneFromPosition() && typedZone_ != 0;
        const VCoordinate hint = zoned ? ZoneCentre(typedZone_) : wgs84_;
        std::unique_ptr<VProjectionConverter> c(
            VProjectionConverterBuilder().BuildToGeographic(files_, currentId_, &hint, false));
        // The converter must have taken the zone from the hint; otherwise the typed easting and
        // northing would be read in another zone. The exception goes to the handler below, which
        // tells the user.
        if (zoned && VProjectionUTMAuto::CurrentZone() != typedZone_) throw VXProjection(3);
        VCoordinate v = displayed_;
        c->Convert(&v);
        wgs84_ = v;
        zone_ = typedZone_;
        return true;
    } catch (const VXProjection&) {
        messenger_.Tell(kTextProjCannotProject);
        return false;
    }
}

void VCoordinateEntryRules::SetCoordinate(const VCoordinate& wgs84) {
    modified_ = false;
    wgs84_ = wgs84;
    ConvertFromGeographic();
}

bool VCoordinateEntryRules::GetCoordinate(const std::optional<VCoordinate>& typed, VCoordinate* out) {
    // Unchanged values are not converted back, which spares the stored point rounding errors. A
    // new zone alone is enough to convert, since the same easting and northing in another zone are
    // a different point.
    if (typed && (typed->x != displayed_.x || typed->y != displayed_.y || typed->z != displayed_.z ||
                  typedZone_ != zone_)) {
        displayed_ = *typed;
        if (!ConvertToGeographic()) return false;
    }
    if (out) {
        *out = wgs84_;
        // Longitude is in radians and is brought back by one full turn: 190 degrees becomes -170.
        // Only the caller's copy is wrapped here.
        if (out->x > M_PI) out->x -= 2 * M_PI;
        else if (out->x < -M_PI) out->x += 2 * M_PI;
    }
    return true;
}

bool VCoordinateEntryRules::ChangeProjection(int index, const std::optional<VCoordinate>& typed) {
    if (entries_.empty() || index < 0 || index >= static_cast<int>(entries_.size())) return false;
    // What was typed on the page it leaves is a change of the point.
    const bool wasModified = modified_ || typed.has_value();
    VCoordinate local;
    if (!GetCoordinate(typed, &local)) return false;
    // Set only after GetCoordinate has read the typed values in the old definition, and before
    // SetCoordinate, which converts by currentId_ and tests the zone rule through index_.
    currentId_ = entries_[static_cast<std::size_t>(index)].id;
    currentType_ = entries_[static_cast<std::size_t>(index)].type;
    index_ = index;
    SetCoordinate(local);
    // SetCoordinate clears the flag, but a change of projection must not hide an earlier edit.
    modified_ = wasModified;
    return true;
}

void VCoordinateEntryRules::ProjectionsEdited(int16_t id, bool listChanged,
                                              const std::optional<VCoordinate>& typed) {
    if (listChanged) listChanged_ = true;
    VCoordinate kept;
    if (!GetCoordinate(typed, &kept)) return;
    const bool wasModified = modified_ || typed.has_value();
    // Refilled only after the typed values are converted, because index_ still refers to the old
    // list until then. An id of 0, or one no longer listed, selects the first entry.
    FillProjectionList();
    if (entries_.empty()) return;
    const int index = id == 0 ? 0 : IndexOfId(id);
    currentId_ = entries_[static_cast<std::size_t>(index)].id;
    currentType_ = entries_[static_cast<std::size_t>(index)].type;
    index_ = index;
    SetCoordinate(kept);
    modified_ = wasModified;
}

bool VCoordinateEntryRules::IsModified(bool subPageModified) {
    if (modified_) return true;
    if (currentId_ == referenceId_) return subPageModified;
    // Asking takes the new choice as the reference, so it is reported once: with reference 3 and
    // current 7 this returns true, and the next call depends on the sub-page again. A caller that
    // also needs IsProjectionChanged must ask it first.
    referenceId_ = currentId_;
    return true;
}
