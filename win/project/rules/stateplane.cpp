/*
 * Keeps a sorted list of zone numbers and one of zone names in step and turns the chosen row into
 * a projection definition. FillZones loads one zone set and rebuilds both lists; SelectNumber and
 * SelectName then move the other list's row and let UpdateNames derive the page's names. For an
 * existing definition CanEdit looks the zone up, and SetDefinition switches to its list and row.
 * On the way out CheckFields has to pass before GetDefinition, which copies type and parameters
 * from the zone record.
 */
#include "win/project/rules/stateplane.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "indep/except/vxbase.h"
#include "indep/project/datum.h"

namespace {

constexpr int16_t kDatumNad27 = 10001, kDatumNad83 = 10002;

// Entries that differ only in letter case compare equal, so the stable sorts keep them in the
// order of the zone file.
bool LessNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

// The managers and the messenger are kept as references and must outlive the page; the two paths
// serve only as text in messages.
VStatePlanePageRules::VStatePlanePageRules(VPageHost* host, const VDatumManager& datums,
                                           const VProjectionDefManager& nad27, const VProjectionDefManager& nad83,
                                           std::string nad27Path, std::string nad83Path, VProjMessenger& messenger)
    : VProjectionPageRules(*PageInfoForType(2), host), datums_(datums), nad27_zones_(nad27), nad83_zones_(nad83),
      nad27Path_(std::move(nad27Path)), nad83Path_(std::move(nad83Path)), messenger_(messenger) {}


// "101" becomes "0101", while "5010" and "0101" stay as they are.
std::string VStatePlanePageRules::FormatZoneNumber(const std::string& code) {
    if (std::atol(code.c_str()) >= 1000 || code.starts_with("0")) return code;
    return "0" + code;
}

int VStatePlanePageRules::IndexOf(const std::vector<std::string>& list, const std::string& text) const {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(list[i].c_str(), text.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

void VStatePlanePageRules::Setup() {
    VProjectionPageRules::Setup();
    FillZones(true);
}

void VStatePlanePageRules::FillZones(bool nad83) {
    // Copied before the lists are cleared, so a zone number found in both sets stays selected
    // across the switch; otherwise the first row is taken.
    const std::string remembered = number_ >= 0 ? numbers_[static_cast<std::size_t>(number_)] : std::string();
    // Zones() picks its manager by this flag, so it is set before the loop below.
    nad83_ = nad83;
    zones_.clear();
    for (std::size_t i = 0; i < Zones().Count(); ++i) {
        const VProjectionDef& z = *Zones().At(i);
        zones_.push_back({FormatZoneNumber(sRecordText(z.name)), sRecordText(z.description)});
    }
    numbers_.clear();
    names_.clear();
    for (const auto& z : zones_) {
        numbers_.push_back(z.number);
        names_.push_back(z.name);
    }
    std::stable_sort(numbers_.begin(), numbers_.end(), LessNoCase);
    std::stable_sort(names_.begin(), names_.end(), LessNoCase);
    number_ = -1;
    name_ = -1;
    int keep = remembered.empty() ? -1 : IndexOf(numbers_, remembered);
    if (keep < 0 && !numbers_.empty()) keep = 0;
    if (host_) host_->UnitsAndDatum(nad83 ? kUnitsRowMeters : kUnitsRowUsFeet, nad83 ? kDatumNad83 : kDatumNad27);
    if (keep >= 0) SelectNumber(keep);
}

void VStatePlanePageRules::SelectNumber(int index) {
    if (index < 0 || index >= static_cast<int>(numbers_.size())) return;
    number_ = index;
    for (const auto& z : zones_)
        if (z.number == numbers_[static_cast<std::size_t>(index)]) {
            name_ = IndexOf(names_, z.name);
            break;
        }
    UpdateNames();
}

// An index of -1, as IndexOf gives for no match, leaves the selection as it was.
void VStatePlanePageRules::SelectName(int index) {
    if (index < 0 || index >= static_cast<int>(names_.size())) return;
    name_ = index;
    for (const auto& z : zones_)
        if (z.name == names_[static_cast<std::size_t>(index)]) {
            number_ = IndexOf(numbers_, z.number);
            break;
        }
    UpdateNames();
}

void VStatePlanePageRules::UpdateNames() {
    if (number_ < 0 || name_ < 0) return;
    // Number "0101" in the NAD83 list gives "0101-83".
    state_.shortName = (numbers_[static_cast<std::size_t>(number_)] + (nad83_ ? "-83" : "-27")).substr(0, 11);
    state_.longName = names_[static_cast<std::size_t>(name_)].substr(0, 59);
}

const VProjectionDef* VStatePlanePageRules::FindZone(const VProjectionDefManager& zones,
                                                     const std::string& name) const {
    for (std::size_t i = 0; i < zones.Count(); ++i)
        if (sRecordText(zones.At(i)->description) == name) return zones.At(i);
    return nullptr;
}

bool VStatePlanePageRules::CanEdit(const VProjectionDef& def) {
    VDatum datum;
    const int16_t ellipsoid = datums_.GetById(def.datumId, &datum) ? datum.ellipsoidCode : 0;
    const bool nad83 = ellipsoid == 8;
    if (FindZone(nad83 ? nad83_zones_ : nad27_zones_, sRecordText(def.description))) return true;
    messenger_.Tell(kTextStatePlaneZoneMissing,
                    {sRecordText(def.description), nad83 ? nad83Path_ : nad27Path_, sRecordText(def.name)});
    return false;
}

void VStatePlanePageRules::SetDefinition(const VProjectionDef& def) {
    if (def.id == 0) return;
    VProjectionPageRules::SetDefinition(def);
    VDatum datum;
    const bool known = datums_.GetById(def.datumId, &datum);
    FillZones(!(known && datum.ellipsoidCode != 8));
    SelectName(IndexOf(names_, sRecordText(def.description)));
    // SelectName has just derived a short name from the zone number; the definition's own name
    // replaces it, so this comes last.
    state_.shortName = sRecordText(def.name);
}

// FillZones selects a row whenever the list has one, so after it a missing name means an empty
// list, hence the file path in the message.
std::optional<VProjectionPageRules::FieldError> VStatePlanePageRules::CheckFields() const {
    if (name_ >= 0) return std::nullopt;
    return FieldError{801, sProjText(kTextStatePlaneNoZone, {nad83_ ? nad83Path_ : nad27Path_})};
}

void VStatePlanePageRules::GetDefinition(VProjectionDef& def) const {
    vStorePageNames(state_, def);
    def.flags = kProjDefStatePlane;
    if (name_ < 0) vThrowAssert("dlgpstat", __LINE__);
    const VProjectionDef* zone = FindZone(Zones(), names_[static_cast<std::size_t>(name_)]);
    if (zone == nullptr) vThrowAssert("dlgpstat", __LINE__);
    def.type = zone->type;
    for (int i = 0; i < 14; ++i) def.params[i] = zone->params[i];
    // Uses the entry 12 that the loop has just copied, so it must follow the loop; other types
    // keep the zone's own entry 4.
    if (def.type == 51) def.params[4] = def.params[12];
}
