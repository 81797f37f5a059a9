/*
 * Turns projection definitions into what each parameter page shows and back again, driven by one
 * table that ties every field to a control number and an index in the definition's params. A
 * projection type picks a table row through PageInfoForType, and CreateProjectionPageRules wraps
 * that row in the base rules or in a subclass for UTM, Swiss or fixed-parameter pages. Setup or
 * SetDefinition fills the VPageState, the user's edits change it, CheckFields tests the typed
 * numbers and GetDefinition writes the state into a definition. GetDefinition does not validate,
 * so CheckFields has to pass first.
 */
#include "win/project/rules/pagerules.h"

#include <cmath>
#include <cstdlib>

#include "classlib/base/numparse.h"
#include "indep/except/vxbase.h"
#include "indep/project/binrec.h"
#include "indep/strutil/numtext.h"
#include "win/owlext/validatr/floatval.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/project/rules/stateplane.h"

namespace {

using K = VFieldKind;

// Fields shared by several pages: label, control number, kind, params index, then optional shown
// decimals and text limit. The longitude goes to params[0] and the latitude to params[1], whatever
// order a page lists them in.
constexpr VPageField kOriginLat{"Origin &Latitude", 932, K::Latitude, 1};
constexpr VPageField kCentralMeridian{"&Central Meridian", 938, K::Longitude, 0};
constexpr VPageField kOriginLon938{"&Origin Longitude", 938, K::Longitude, 0};
constexpr VPageField kOriginLon935{"Origin Lon&gitude", 935, K::Longitude, 0};
constexpr VPageField kEasting{"&False Easting (m)", 401, K::Length, 2};
constexpr VPageField kNorthing{"False No&rthing (m)", 402, K::Length, 3};
// Stored in params[7], shown with 10 decimals and limited to 13 characters.
constexpr VPageField kScale13{"Sc&ale", 409, K::Scale, 7, 10, 13};

// One row per VPageKind. Control numbers must be unique within a row because they key the texts
// and angles maps; two fields with the same number and storage would overwrite each other. Rules
// objects keep a reference to their row, so the table has to outlive them.
const VPageInfo kPages[] = {
    {VPageKind::Utm, "VProjectionUTMDPage", 12510, {}},
    {VPageKind::StatePlane, "VProjectionStatePlaneDPage", 12640, {}},
    {VPageKind::LambertConic, "VProjectionLCCDPage", 12550,
     {kOriginLat, kCentralMeridian, {"Std. &Parallel 1", 939, K::Latitude, 4}, {"Std. Para&llel 2", 940, K::Latitude, 5},
      kEasting, kNorthing}},
    {VPageKind::Mercator, "VProjectionMERCATORDPage", 12590, {kOriginLat, kCentralMeridian, kEasting, kNorthing}},
    {VPageKind::PolarStereo, "VProjectionPSDPage", 12600,
     {kOriginLat, kCentralMeridian, kEasting, kNorthing, {"Scal&e", 409, K::Scale, 7, 10, 13}},
     10.0, true},
    {VPageKind::Polyconic, "VProjectionPOLYCDPage", 12610, {kOriginLat, kCentralMeridian, kEasting, kNorthing}},
    {VPageKind::EquidistantConic, "VProjectionEQUIDC1DPage", 12560,
     {kOriginLat, kCentralMeridian, {"Std. &Parallel", 941, K::Latitude, 4}, kEasting, kNorthing}},
    {VPageKind::TransverseMercator, "VProjectionTMDPage", 12520,
     {kOriginLat, kCentralMeridian, kScale13, kEasting, kNorthing}},
    {VPageKind::Stereographic, "VProjectionSTEREODPage", 12660, {kOriginLat, kCentralMeridian, kEasting, kNorthing}},
    {VPageKind::LambertAzimuthal, "VProjectionLAMAZDPage", 12580,
     {{"Center &Latitude", 932, K::Latitude, 1}, {"Center Lon&gitude", 935, K::Longitude, 0}, kEasting, kNorthing}},
    {VPageKind::AzimuthalEquidistant, "VProjectionAZMEQDDPage", 12650,
     {kOriginLat, kCentralMeridian, kEasting, kNorthing}},
    {VPageKind::HotineTwoPoint, "VProjectionHOMADPage", 12530,
     {kOriginLat, {"Latitude &1", 933, K::Latitude, 9}, {"Latitude &2", 934, K::Latitude, 11},
      {"Lon&gitude 1", 936, K::Longitude, 8}, {"Longit&ude 2", 937, K::Longitude, 10}, kEasting, kNorthing,
      {"Sc&ale", 409, K::Scale, 7, 4, 8}}},
    {VPageKind::Alaska, "VProjectionALASKADPage", 12540, {kEasting, kNorthing}, 10.0, false,
     "Origin Latitude 64 00 00.000, Central Meridian -152 00 00.000"},
    {VPageKind::HotineAzimuth, "VProjectionHOMBDPage", 12570,
     {kOriginLat, kOriginLon935, {"A&zimuth", 931, K::Angle, 12}, {"S&kew", 942, K::Angle, 4}, kEasting, kNorthing,
      {"Sc&ale", 409, K::Scale, 7, 6, 8}}},
    {VPageKind::DoubleStereographic, "VProjectionDOUBLEDPage", 12521,
     {kOriginLat, kOriginLon938, kScale13, kEasting, kNorthing}},
    {VPageKind::NewZealand, "VProjectionNZDPage", 12522, {}, 10.0, false,
     "There are no parameters to configure for this coordinate system."},
    {VPageKind::Swiss, "VProjectionSWISSLVDPage", 12525, {}},
    {VPageKind::Krovak, "VProjectionKROVAKDPage", 12526,
     {kOriginLat, kOriginLon935, {"A&zimuth", 931, K::AngleLatitude, 12}, {"Lat.of Standard&Par", 941, K::Latitude, 4},
      {"Scal&e", 409, K::Scale, 7, 10, 13}, kEasting, kNorthing},
     6.0},
    {VPageKind::Eov, "VProjectionHEOVDPage", 12523, {}, 10.0, false,
     "There are no parameters to configure for this coordinate system."},
    {VPageKind::Geographic, "VProjectionGEODPage", 12620, {}, 10.0, false,
     "You do not have to configure any parameter to use a geographical projection.  The coordinates will always be "
     "displayed in degrees using the datum you select."},
};

const VPageInfo& Page(VPageKind kind) {
    for (const auto& p : kPages)
        if (p.kind == kind) return p;
    // Reached only when a kind has no row in kPages. The function has no return after this, so the
    // call must not come back.
    vThrowAssert("fctproj", __LINE__);
}

// Swiss origin and variants; New Zealand and EOV fixed parameters.
constexpr double kSwissLon = 0.1298452241431033, kSwissLat = 0.8194740686768975;
constexpr int16_t kDatumCh1903 = 10006, kDatumCh1903Plus = 10007;

void SetParam(VProjectionDef& def, int index, double value) { def.params[index] = value; }

// For pages whose row has no fields: the base class stores just the names, and the projection
// constants are written over whatever params the caller passed in.
class VFixedPageRules : public VProjectionPageRules {
public:
    using VProjectionPageRules::VProjectionPageRules;
    void GetDefinition(VProjectionDef& def) const override {
        VProjectionPageRules::GetDefinition(def);
        if (info_.kind == VPageKind::NewZealand) {
            SetParam(def, 0, -0.7155849933176751);
            SetParam(def, 1, 3.01941960595019);
            SetParam(def, 2, 2510000);
            SetParam(def, 3, 6023150);
        } else if (info_.kind == VPageKind::Eov) {
            // Longitude and latitude in radians, about 19.0486 and 47.1444 degrees, followed by
            // the false easting and northing in metres and the scale.
            SetParam(def, 0, 0.3324602953250797);
            SetParam(def, 1, 0.8228248943089349);
            SetParam(def, 2, 650000);
            SetParam(def, 3, 200000);
            SetParam(def, 7, 0.99993);
        }
    }
};

// The page has no table fields; its one choice is swissLv95. That flag is never stored as such: it
// is derived from the northing on load and turned back into a northing on save.
class VSwissPageRules : public VProjectionPageRules {
public:
    using VProjectionPageRules::VProjectionPageRules;
    void Setup() override {
        VProjectionPageRules::Setup();
        // A new page starts on the CH1903 variant, and the host hears of it at once so that its
        // units and datum agree with the page.
        SelectSwiss(false);
    }
    void SetDefinition(const VProjectionDef& def) override {
        VProjectionPageRules::SetDefinition(def);
        // The northing chooses the variant; a template's other northing
        // follows its datum, so that LV95 is never shown on CH1903.
        bool lv95 = def.params[3] != 200000;
        // A northing of 200000 or 1200000 has already decided the variant. Any other value, say 0,
        // gives LV95 only when the datum is 10007.
        if (def.params[3] != 200000 && def.params[3] != 1200000) lv95 = def.datumId == kDatumCh1903Plus;
        // Set directly, not through SelectSwiss, which would notify the host on every load and
        // replace a datum that is not Swiss.
        state_.swissLv95 = lv95;
        const int16_t variantDatum = lv95 ? kDatumCh1903Plus : kDatumCh1903;
        // The host is corrected only when a Swiss datum contradicts the northing: 1200000 with
        // datum 10006 makes it switch to 10007. Any other datum is left alone.
        if ((def.datumId == kDatumCh1903 || def.datumId == kDatumCh1903Plus) && def.datumId != variantDatum && host_)
            host_->UnitsAndDatum(kUnitsRowMeters, variantDatum);
    }
    void GetDefinition(VProjectionDef& def) const override {
        VProjectionPageRules::GetDefinition(def);
        def.params[1] = kSwissLat;
        def.params[0] = kSwissLon;
        // These two northings are the ones SetDefinition recognises, so a saved definition reopens
        // on the same variant. The datum is not written here.
        def.params[3] = state_.swissLv95 ? 1200000 : 200000;
        def.params[2] = state_.swissLv95 ? 2600000 : 600000;
        def.params[7] = 1.0;
    }
};

// Three projection types share this page: 1 for Auto, 52 for Manual and 53 for Zone. The mode
// decides the type on save, so the type can change while the page is open.
class VUtmPageRules : public VProjectionPageRules {
public:
    using VProjectionPageRules::VProjectionPageRules;
    void SetDefinition(const VProjectionDef& def) override {
        VProjectionPageRules::SetDefinition(def);
        if (def.type == 1) {
            state_.utmMode = VUtmMode::Auto;
        } else if (def.type == 52) {
            state_.utmMode = VUtmMode::Manual;
            state_.utmCentralMeridian = def.params[0];
            // Only a negative value means south; zero counts as north.
            state_.utmManualNorth = !(def.params[1] < 0);
        } else {
            // Every type other than 1 and 52 is read as a zone, whose sign in params[6] carries
            // the hemisphere: -17 becomes zone text "17" with north off.
            state_.utmMode = VUtmMode::Zone;
            const double t = std::trunc(def.params[6]);
            // The range test must come before the cast, since converting a NaN or a value too
            // large for long is undefined. Such values become 0, which selects no zone.
            const long z = std::isfinite(t) && std::fabs(t) < 1e6 ? static_cast<long>(t) : 0;
            state_.utmZoneNorth = z > 0;
            const long zone = z > 0 ? z : -z;
            // A zone outside 1 to 60 leaves the text empty, meaning no selection.
            state_.utmZoneText = zone >= 1 && zone <= 60 ? std::to_string(zone) : std::string();
        }
    }
    // Only the params of the current mode are written, plus the fixed scale 0.9996; the others
    // keep the caller's values.
    void GetDefinition(VProjectionDef& def) const override {
        VProjectionPageRules::GetDefinition(def);
        def.params[7] = 0.9996;
        switch (state_.utmMode) {
        case VUtmMode::Auto:
            def.type = 1;
            break;
        case VUtmMode::Manual:
            def.type = 52;
            def.params[0] = state_.utmCentralMeridian;
            def.params[1] = state_.utmManualNorth ? 1.0 : -1.0;
            break;
        case VUtmMode::Zone: {
            // Empty or non-numeric text reads as 0, so params[6] becomes 0. Zone 17 with north off
            // is stored as -17.
            const long zone = std::atol(state_.utmZoneText.substr(0, 30).c_str());
            def.type = 53;
            def.params[6] = static_cast<double>(state_.utmZoneNorth ? zone : -zone);
            break;
        }
        }
    }
};

}  // namespace

// The returned pointer refers to a static table row, so callers neither free it nor need to copy
// it.
const VPageInfo* PageInfoForType(int16_t type) {
    switch (type) {
    case 1: case 52: case 53: return &Page(VPageKind::Utm);
    case 2: case 54: return &Page(VPageKind::StatePlane);
    case 4: return &Page(VPageKind::LambertConic);
    case 5: return &Page(VPageKind::Mercator);
    case 6: return &Page(VPageKind::PolarStereo);
    case 7: return &Page(VPageKind::Polyconic);
    case 8: return &Page(VPageKind::EquidistantConic);
    case 9: return &Page(VPageKind::TransverseMercator);
    case 10: return &Page(VPageKind::Stereographic);
    case 11: return &Page(VPageKind::LambertAzimuthal);
    case 12: return &Page(VPageKind::AzimuthalEquidistant);
    case 20: return &Page(VPageKind::HotineTwoPoint);
    case 23: return &Page(VPageKind::Alaska);
    case 51: return &Page(VPageKind::HotineAzimuth);
    // Both types use the same fields. The base GetDefinition does not touch def.type, so the
    // caller's definition keeps whichever of the two it had.
    case 55: case 61: return &Page(VPageKind::DoubleStereographic);
    case 56: return &Page(VPageKind::NewZealand);
    case 57: return &Page(VPageKind::Swiss);
    case 58: return &Page(VPageKind::Krovak);
    case 59: return &Page(VPageKind::Eov);
    case kProjTypeGeographic: return &Page(VPageKind::Geographic);
    default: return nullptr;
    }
}

// The scale maximum depends on the page: 6 for Krovak, 10 for the rest. Angle kinds would also get
// the length range, but CheckFields skips them before calling this.
void FieldBounds(const VPageInfo& page, const VPageField& field, double* minimum, double* maximum) {
    if (field.kind == VFieldKind::Scale) {
        *minimum = 0.0001;
        *maximum = page.scaleMax;
    } else {
        *minimum = -20000000;
        *maximum = 20000000;
    }
}

// Strips spaces only, not tabs: "  a b " becomes "a b".
std::string sTrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Without this return, text of nothing but blanks would make substr throw on an npos start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cut comes before the trim, so leading blanks use up room in the field, and a blank left at
// the cut is removed too. One byte is kept back for the terminating NUL.
void vStorePageNames(const VPageState& state, VProjectionDef& def) {
    binrec::setField(def.name, sTrimBlanks(state.shortName.substr(0, sizeof def.name - 1)).c_str());
    binrec::setField(def.description, sTrimBlanks(state.longName.substr(0, sizeof def.description - 1)).c_str());
}

// Looks at no more than the first 31 characters and skips leading blanks and tabs. Text that does
// not scan as a number gives 0 without any error.
double dReadFieldNumber(const std::string& text) {
    const std::string head = text.substr(0, 31);
    const char* p = head.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    double value = 0;
    return boScanDouble(p, value) ? value : 0.0;
}

std::string sFormatFixed(double value, int decimals) { return strFormatFixed(value, decimals); }

// The host is not owned and may be null; info is held by reference and must outlive the object.
VProjectionPageRules::VProjectionPageRules(const VPageInfo& info, VPageHost* host) : info_(info), host_(host) {}

// Gives every table field an entry in the state. Scales start at 1 because 0 would fall below
// their minimum of 0.0001.
void VProjectionPageRules::Setup() {
    state_.shortName = "Short";
    state_.longName = "Long";
    for (const auto& f : info_.fields) {
        if (info_.IsAngle(f))
            state_.angles[f.control] = 0.0;
        else
            state_.texts[f.control] = f.kind == VFieldKind::Scale ? "1" : "0";
    }
}

// Angles are copied as raw radians and survive a load and save unchanged. Lengths and scales pass
// through text, so they lose digits beyond the shown decimals: 500000.12345 comes back as
// 500000.123.
void VProjectionPageRules::SetDefinition(const VProjectionDef& def) {
    state_.shortName = sRecordText(def.name);
    state_.longName = sRecordText(def.description);
    for (const auto& f : info_.fields) {
        if (info_.IsAngle(f))
            state_.angles[f.control] = def.params[f.param];
        else
            state_.texts[f.control] = sFormatFixed(def.params[f.param], f.decimals);
    }
}

// Writes the names and the params that the page's fields map to, nothing else. Callers should
// therefore pass in a complete definition, whose type, datum and remaining params are kept. A
// field without a state entry is written as 0.
void VProjectionPageRules::GetDefinition(VProjectionDef& def) const {
    vStorePageNames(state_, def);
    for (const auto& f : info_.fields) {
        if (info_.IsAngle(f)) {
            const auto it = state_.angles.find(f.control);
            def.params[f.param] = it == state_.angles.end() ? 0.0 : it->second;
        } else {
            const auto it = state_.texts.find(f.control);
            def.params[f.param] = it == state_.texts.end() ? 0.0 : dReadFieldNumber(it->second);
        }
    }
}

// Checks in table order and stops at the first refusal. Angles hold numbers, not typed text, so
// they are skipped; a missing text entry is tested as an empty string.
std::optional<VProjectionPageRules::FieldError> VProjectionPageRules::CheckFields() const {
    for (const auto& f : info_.fields) {
        if (info_.IsAngle(f)) continue;
        double lo = 0, hi = 0;
        FieldBounds(info_, f, &lo, &hi);
        TFloatValidator validator(lo, hi, -1);
        const auto it = state_.texts.find(f.control);
        const std::string text = it == state_.texts.end() ? std::string() : it->second;
        if (!validator.IsValid(text))
            return FieldError{f.control,
                              sFillText(sValidatorText(kTextValueBetween), {validator.BoundText(lo), validator.BoundText(hi)})};
    }
    return std::nullopt;
}

// Changes the variant and asks the host for metres and the matching datum; without a host only the
// state changes.
void VProjectionPageRules::SelectSwiss(bool lv95) {
    state_.swissLv95 = lv95;
    if (host_) host_->UnitsAndDatum(kUnitsRowMeters, lv95 ? kDatumCh1903Plus : kDatumCh1903);
}

std::unique_ptr<VProjectionPageRules> CreateProjectionPageRules(int16_t editType, VPageHost* host) {
    const VPageInfo* info = PageInfoForType(editType);
    // Has to precede the switch, which dereferences info.
    if (info == nullptr) vThrowAssert("fctproj", __LINE__);
    switch (info->kind) {
    case VPageKind::Utm: return std::make_unique<VUtmPageRules>(*info, host);
    case VPageKind::Swiss: return std::make_unique<VSwissPageRules>(*info, host);
    case VPageKind::NewZealand:
    case VPageKind::Eov: return std::make_unique<VFixedPageRules>(*info, host);
    case VPageKind::StatePlane: vThrowAssert("fctproj", __LINE__);  // made by the host with its zone files
    // Pages fully described by their table fields, or with nothing to store but names, need no
    // subclass.
    default: return std::make_unique<VProjectionPageRules>(*info, host);
    }
}
