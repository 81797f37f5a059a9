/*
 * Runs the editing of one projection definition. Start creates the page for the edited type, loads
 * the definition into it and settles the unit and datum rows; Ok gathers everything into a copy,
 * tests it and assigns it to the caller's definition. Start has to run before Page or Ok, since it
 * creates page_. Page and dialog influence each other: the page requests units and a datum through
 * UnitsAndDatum, and its filter narrows FillDatumList.
 */
#include "win/project/rules/editrules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projerr.h"
#include "indep/project/projexec.h"
#include "indep/project/recfile.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/project/rules/stateplane.h"

namespace {

// The buffer bounds the result: snprintf cuts a longer number to 63 characters.
std::string Fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Tells the user which file failed, then replaces the exception with VXInvalidFile, which leaves
// the constructor.
std::unique_ptr<VProjectionDefManager> OpenZoneFile(const std::string& path, VProjMessenger& messenger) {
    try {
        return std::make_unique<VProjectionDefManager>(path.c_str(), 0);
    } catch (const OrbelleException&) {
        messenger.Tell(kTextStatePlaneFileMissing, {path});
        throw VXInvalidFile(path, "a state plane zone file");
    }
}

}  // namespace

// With a = 300 and b = 299 the result is 300.000000000. Equal axes are caught first, as they would
// divide by zero.
std::string sInverseFlattening(double a, double b) {
    const double f = a == b ? 0.0 : a / (a - b);
    return std::isfinite(f) ? Fixed(f, 9) : "N/A";
}

VProjectionEditRules::VProjectionEditRules(int16_t editType, const VProjectionDefManager& templates,
                                           std::string folder, VEllipsoidManager& ellipsoids, VDatumManager& datums,
                                           VProjectionDefManager& definitions, VProjectionDef& definition,
                                           VProjMessenger& messenger)
    : editType_(editType), templates_(templates), folder_(std::move(folder)), ellipsoids_(ellipsoids),
      datums_(datums), definitions_(definitions), definition_(definition), messenger_(messenger) {
    // Pages name units by row, with constants such as kUnitsRowMeters, so the order of this table
    // must agree with them.
    units_ = {{sProjText(kTextUnitIntlFeetRow), 0.3048},
              {sProjText(kTextUnitMetersRow), 1.0},
              {sProjText(kTextUnitUsFeetRow), 0.30480060960122}};
    // Both files are opened or neither, so a non-null nad27_ implies nad83_; Start dereferences
    // both after testing only the first.
    if ((definition.flags & kProjDefStatePlane) || editType == 2 || editType == 54) {
        const std::string p27 = findFileNoCase(folder_, "statn27.dat");
        const std::string p83 = findFileNoCase(folder_, "statn83.dat");
        nad27_ = OpenZoneFile(p27, messenger_);
        nad83_ = OpenZoneFile(p83, messenger_);
    }
}

VProjectionEditRules::~VProjectionEditRules() = default;

std::string VProjectionEditRules::Caption() const {
    VProjectionDef t;
    if (!templates_.GetById(editType_, &t)) return {};
    return sProjText(kTextProjConfiguration, {sRecordText(t.description)});
}

// The order matters: the page exists before the datum list asks for its filter, and the
// definition's own datum and unit are selected before a request from the page is applied.
bool VProjectionEditRules::Start() {
    unitRow_ = kUnitsRowMeters;
    if (nad27_ && PageInfoForType(editType_) && PageInfoForType(editType_)->kind == VPageKind::StatePlane) {
        page_ = std::make_unique<VStatePlanePageRules>(this, datums_, *nad27_, *nad83_,
                                                       findFileNoCase(folder_, "statn27.dat"),
                                                       findFileNoCase(folder_, "statn83.dat"), messenger_);
        datumFixed_ = true;
    } else {
        page_ = CreateProjectionPageRules(editType_, this);
    }
    page_->Setup();
    FillDatumList(10002);
    // Only a definition that already has an id can be refused; a new one, with id 0, skips the
    // test.
    if (definition_.id != 0 && !page_->CanEdit(definition_)) return false;
    // Loading the definition can make the page call UnitsAndDatum. The request is held back, since
    // the selections below would otherwise overwrite it.
    deferRequests_ = true;
    page_->SetDefinition(definition_);
    deferRequests_ = false;
    // If the definition's datum is not listed, the row chosen by FillDatumList stays selected.
    for (std::size_t i = 0; i < datumRows_.size(); ++i)
        if (datumRows_[i].id == definition_.datumId) datumRow_ = static_cast<int>(i);
    unitRow_ = -1;
    // Factors are compared exactly, so 0.3048006096 does not match the US feet row and is added as
    // row 3.
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (units_[i].factor == definition_.unitFactor) unitRow_ = static_cast<int>(i);
    if (unitRow_ < 0) {
        // A factor outside the table keeps its own row instead of becoming metres.
        units_.push_back({sProjText(kTextUnitCustom, {Fixed(definition_.unitFactor, 12)}), definition_.unitFactor});
        unitRow_ = static_cast<int>(units_.size() - 1);
    }
    if (requestPending_) {
        requestPending_ = false;
        UnitsAndDatum(pendingUnits_, pendingDatum_);
    }
    return true;
}

// While deferred, a later request replaces an earlier one, and Start applies the last.
void VProjectionEditRules::UnitsAndDatum(int unitsRow, int16_t datumId) {
    if (deferRequests_) {
        requestPending_ = true;
        pendingUnits_ = unitsRow;
        pendingDatum_ = datumId;
        return;
    }
    unitRow_ = unitsRow;
    FillDatumList(datumId);
}

// Rebuilds the list from scratch, because the page's filter may have changed since the last call.
// The filter keeps datums of one ellipsoid code. With an empty list datumRow_ is -1, which Ok
// refuses.
void VProjectionEditRules::FillDatumList(int16_t id) {
    datumRows_.clear();
    const bool filter = page_ && page_->DatumFilterOn();
    const int16_t code = filter ? page_->DatumFilter() : 0;
    for (std::size_t i = 0; i < datums_.Count(); ++i) {
        const VDatum& d = datums_.At(i);
        if (filter && d.ellipsoidCode != code) continue;
        datumRows_.push_back({sRecordText(d.name), d.id});
    }
    std::stable_sort(datumRows_.begin(), datumRows_.end(), [](const VDatumRow& a, const VDatumRow& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    datumRow_ = datumRows_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < datumRows_.size(); ++i)
        if (datumRows_[i].id == id) {
            datumRow_ = static_cast<int>(i);
            break;
        }
}

int16_t VProjectionEditRules::SelectedDatumId() const {
    return datumRow_ >= 0 && datumRow_ < static_cast<int>(datumRows_.size())
               ? datumRows_[static_cast<std::size_t>(datumRow_)].id
               : 0;
}

// Resolves the datum, then its ellipsoid, before writing, so out is unchanged on false. Stored
// radians and factor are converted to arc-seconds and ppm.
bool VProjectionEditRules::DatumInfo(VDatumInfoTexts* out) const {
    VDatum d;
    VEllipsoid e;
    if (datumRow_ < 0 || !datums_.GetById(SelectedDatumId(), &d) || !ellipsoids_.GetByCode(d.ellipsoidCode, &e))
        return false;
    out->ellipsoid = sRecordText(e.name);
    out->a = Fixed(e.a, 5);
    out->b = Fixed(e.b, 5);
    out->inverseFlattening = sInverseFlattening(e.a, e.b);
    out->tx = Fixed(d.dx, 5);
    out->ty = Fixed(d.dy, 5);
    out->tz = Fixed(d.dz, 5);
    out->rx = Fixed(d.rx * kRadToArcSeconds, 5);
    out->ry = Fixed(d.ry * kRadToArcSeconds, 5);
    out->rz = Fixed(d.rz * kRadToArcSeconds, 5);
    out->scale = Fixed((d.scale - 1.0) * 1000000.0, 5);
    return true;
}

// The page's fields are checked before GetDefinition reads them. A failure returns with
// definition_ unchanged; focus_ stays 0 when the projection cannot be built, as no single control
// is to blame.
bool VProjectionEditRules::Ok() {
    focus_ = 0;
    if (const auto bad = page_->CheckFields()) {
        messenger_.Ask(kTextValueBetween, bad->message, VAskKind::Warning, VAskButtons::Ok);
        focus_ = bad->control;
        return false;
    }
    if (datumRow_ < 0) {
        messenger_.Tell(kTextNoDatumListed);
        focus_ = 301;
        return false;
    }
    VProjectionDef copy(definition_);
    // Flags, datum and unit are set before the page fills the copy, so the page has the last word
    // on them.
    copy.flags = 0;
    copy.datumId = SelectedDatumId();
    copy.unitFactor = units_[static_cast<std::size_t>(unitRow_)].factor;
    page_->GetDefinition(copy);
    if (copy.name[0] == 0 || copy.description[0] == 0) {
        messenger_.Tell(kTextProjNameEmpty);
        focus_ = copy.name[0] == 0 ? 451 : 452;
        return false;
    }
    for (std::size_t i = 0; i < definitions_.Count(); ++i) {
        const VProjectionDef& other = *definitions_.At(i);
        // Names clash without regard to case; the definition's own id is excepted.
        if (strcasecmp(sRecordText(other.name).c_str(), sRecordText(copy.name).c_str()) == 0 && other.id != copy.id) {
            messenger_.Tell(kTextProjNameUsed);
            focus_ = 451;
            return false;
        }
    }
    VDatum datum;
    auto* ellipsoid = new VEllipsoid;
    if (!datums_.GetById(copy.datumId, &datum) || !ellipsoids_.GetByCode(datum.ellipsoidCode, ellipsoid)) {
        // Nothing else holds the ellipsoid yet, so this branch has to free it. After
        // AttachEllipsoid this function no longer deletes it.
        delete ellipsoid;
        messenger_.Tell(kTextProjCannotBuild);
        return false;
    }
    datum.AttachEllipsoid(ellipsoid, true);
    try {
        // A trial build: the projection is discarded at once and only proves that the values work
        // together. A null result is thrown as well, so both kinds of failure end in the same
        // message.
        std::unique_ptr<VProjection> projection(copy.CreateProjection(new VDatum(datum), true));
        if (!projection) throw VXProjection(1);
    } catch (const VXProjection&) {
        messenger_.Tell(kTextProjCannotBuild);
        return false;
    }
    definition_ = copy;
    return true;
}

int VProjectionEditRules::HelpContext() const {
    switch (definition_.type) {
    case 1: case 52: case 53: return 352;
    case 54: return 351;
    case kProjTypeLocalGrid: return 353;
    default: return 350;
    }
}
