/*
 * Holds the logic of editing, templating and selecting datums. VDatumEditRules formats a datum as
 * texts on construction, and its Ok checks those texts and writes them to the caller's record once
 * the last check has passed. DatumTemplateRows builds a sorted pick list. VDatumSelectionRules
 * changes private copies of two managers, reaches the other dialogs through VDatumDialogs, and
 * keeps rows_ and selected_ in step with its changes until its Ok copies the managers back.
 */
#include "win/project/rules/datumrules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "indep/project/binrec.h"
#include "indep/project/ellips.h"
#include "indep/project/localgrd/lgrdfile.h"
#include "win/owlext/validatr/floatval.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/project/rules/cascade.h"
#include "win/project/rules/editrules.h"
#include "win/project/rules/pagerules.h"

namespace {

std::string Fixed5(double v) { return sFormatFixed(v, 5); }

// One range check of Ok: the text, reached through a pointer to member, the control to focus on
// failure, and a limit that applies to both signs.
struct Bound {
    std::string VDatumEditTexts::*text;
    int control;
    double limit;
};

// The order here is the order in which Ok reports errors: with dy and rz both out of range, the
// user is sent to 404 first.
constexpr Bound kBounds[] = {
    {&VDatumEditTexts::dx, 403, 6378137}, {&VDatumEditTexts::dy, 404, 6378137}, {&VDatumEditTexts::dz, 405, 6378137},
    {&VDatumEditTexts::rx, 406, 100},     {&VDatumEditTexts::ry, 407, 100},     {&VDatumEditTexts::rz, 408, 100},
    {&VDatumEditTexts::scale, 409, 100},
};

}  // namespace

// The datum is held by reference and must outlive this object, because Ok writes through it.
VDatumEditRules::VDatumEditRules(const VEllipsoidManager& ellipsoids, const VDatumManager& datums, VDatum& datum,
                                 bool viewOnly, VProjMessenger& messenger)
    : ellipsoids_(ellipsoids), datums_(datums), datum_(datum), viewOnly_(viewOnly), messenger_(messenger) {
    for (std::size_t i = 0; i < ellipsoids.Count(); ++i) {
        const VEllipsoid& e = ellipsoids.At(i);
        // An ellipsoid with an empty description gets no row, so a datum that uses it opens with
        // row_ at -1.
        if (e.description[0] != 0) rows_.push_back({sRecordText(e.description), e.code});
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const VEllipsoidRow& a, const VEllipsoidRow& b) {
        return strcasecmp(a.description.c_str(), b.description.c_str()) < 0;
    });
    // Must follow the sort, because row_ is an index into the sorted rows.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].code == datum.ellipsoidCode) row_ = static_cast<int>(i);
    texts_.name = sRecordText(datum.name);
    texts_.description = sRecordText(datum.description);
    texts_.dx = Fixed5(datum.dx);
    texts_.dy = Fixed5(datum.dy);
    texts_.dz = Fixed5(datum.dz);
    texts_.rx = Fixed5(RadToArcSeconds(datum.rx));
    texts_.ry = Fixed5(RadToArcSeconds(datum.ry));
    texts_.rz = Fixed5(RadToArcSeconds(datum.rz));
    // A stored factor of 1.0000025 reads as 2.50000 ppm; Ok turns it back with PpmToFactor.
    texts_.scale = Fixed5(FactorToPpm(datum.scale));
}

// Resolves the selected row by its code on each call, so the texts follow SelectEllipsoidRow. On
// false the three outputs are left untouched.
bool VDatumEditRules::EllipsoidTexts(std::string* a, std::string* b, std::string* inverseFlattening) const {
    VEllipsoid e;
    if (row_ < 0 || !ellipsoids_.GetByCode(rows_[static_cast<std::size_t>(row_)].code, &e)) return false;
    *a = Fixed5(e.a);
    *b = Fixed5(e.b);
    *inverseFlattening = sInverseFlattening(e.a, e.b);
    return true;
}

// Checks the name, large rotations, ranges and the ellipsoid in that order. A failed check sets
// focus_ and returns before datum_ is touched. View-only mode succeeds at once and writes nothing.
bool VDatumEditRules::Ok() {
    focus_ = 0;
    if (viewOnly_) return true;
    const std::string name = texts_.name.substr(0, 131);
    for (std::size_t i = 0; i < datums_.Count(); ++i) {
        const VDatum& other = datums_.At(i);
        // The clash test is case-sensitive and uses the first 131 characters typed. Comparing ids
        // keeps a datum from clashing with itself.
        if (sRecordText(other.name) == name && other.id != datum_.id) {
            messenger_.Tell(kTextDatumNameUsed);
            focus_ = 401;
            return false;
        }
    }
    const double rotations[] = {dReadFieldNumber(texts_.rx), dReadFieldNumber(texts_.ry),
                                dReadFieldNumber(texts_.rz)};
    bool large = false, huge = false;
    for (const double r : rotations) {
        large = large || std::fabs(r) > 10;
        huge = huge || std::fabs(r) > 100;
    }
    // A rotation of 50 asks for confirmation, exactly 10 does not. One of 150 skips the question,
    // since the range check below refuses it anyway and asking first would be pointless.
    if (large && !huge &&
        messenger_.Question(kTextLargeRotation, {}, VAskButtons::OkCancel, VAskKind::Warning) != kAnswerOk) {
        focus_ = 406;
        return false;
    }
    for (const Bound& b : kBounds) {
        TFloatValidator validator(-b.limit, b.limit, 5);
        if (!validator.IsValid(texts_.*b.text)) {
            messenger_.Ask(kTextValueBetween,
                           sFillText(sValidatorText(kTextValueBetween),
                                     {validator.BoundText(-b.limit), validator.BoundText(b.limit)}),
                           VAskKind::Warning, VAskButtons::Ok);
            focus_ = b.control;
            return false;
        }
    }
    if (row_ < 0) {
        // An unlisted ellipsoid is never swapped silently for another one.
        messenger_.Tell(kTextEllipsoidNotListed, {std::to_string(datum_.ellipsoidCode)});
        focus_ = 301;
        return false;
    }
    datum_.dx = dReadFieldNumber(texts_.dx);
    datum_.dy = dReadFieldNumber(texts_.dy);
    datum_.dz = dReadFieldNumber(texts_.dz);
    // The rotations were read as arc-seconds above; 1 arc-second is stored as about 4.848e-6
    // radians.
    datum_.rx = ArcSecondsToRad(rotations[0]);
    datum_.ry = ArcSecondsToRad(rotations[1]);
    datum_.rz = ArcSecondsToRad(rotations[2]);
    datum_.scale = PpmToFactor(dReadFieldNumber(texts_.scale));
    binrec::setField(datum_.name, texts_.name.c_str());
    binrec::setField(datum_.description, texts_.description.c_str());
    datum_.ellipsoidCode = rows_[static_cast<std::size_t>(row_)].code;
    return true;
}

// The first template named "NEW" is held back from the sort and appended afterwards; further ones
// of that name are dropped. With three other templates, *selected becomes 3.
std::vector<VTemplateRow> DatumTemplateRows(const VDatumManager& templates, int* selected) {
    std::vector<VTemplateRow> rows;
    const VDatum* fresh = nullptr;
    for (std::size_t i = 0; i < templates.Count(); ++i) {
        const VDatum& d = templates.At(i);
        if (sRecordText(d.name) == "NEW") {
            if (!fresh) fresh = &d;
            continue;
        }
        rows.push_back({sRecordText(d.name) + "\t" + sRecordText(d.description), d.id});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const VTemplateRow& a, const VTemplateRow& b) {
        return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
    });
    *selected = -1;
    if (fresh) {
        rows.push_back({sRecordText(fresh->name) + "\t" + sRecordText(fresh->description), fresh->id});
        *selected = static_cast<int>(rows.size() - 1);
    }
    return rows;
}

VDatumSelectionRules::VDatumSelectionRules(VDatumManager& datums, VProjectionDefManager& definitions,
                                           VLocalGridProjMgr& grids, const Options& options, VDatumDialogs& dialogs,
                                           VProjMessenger& messenger)
    : callerDatums_(datums), callerDefinitions_(definitions), grids_(grids), options_(options), dialogs_(dialogs),
      messenger_(messenger) {
    // The copies must be in place before Fill, which lists datums_ and not the caller's manager.
    datums_ = datums;
    definitions_ = definitions;
    Fill();
}

// A datum must pass both filters when both are on. The state plane filter compares names exactly,
// including case.
bool VDatumSelectionRules::Listed(const VDatum& d) const {
    if (options_.ellipsoidFilter && d.ellipsoidCode != options_.ellipsoidCode) return false;
    if (options_.statePlaneOnly && sRecordText(d.name) != "NAD83" && sRecordText(d.name) != "NAD27")
        return false;
    return true;
}

std::string VDatumSelectionRules::RowText(const VDatum& d) const {
    return sRecordText(d.name) + "\t" + sRecordText(d.description);
}

// Keeps rows_ sorted without regard to case; a text equal to existing ones goes after them. The
// selection stays on the same datum: with row 3 selected, an insertion at 2 moves it to 4. With
// select set, the new row takes the selection instead.
void VDatumSelectionRules::InsertRow(const VDatum& d, bool select) {
    VTemplateRow row{RowText(d), d.id};
    auto at = std::upper_bound(rows_.begin(), rows_.end(), row, [](const VTemplateRow& a, const VTemplateRow& b) {
        return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
    });
    const int index = static_cast<int>(at - rows_.begin());
    if (selected_ >= index) ++selected_;
    rows_.insert(at, row);
    if (select) selected_ = index;
}

void VDatumSelectionRules::Fill() {
    rows_.clear();
    selected_ = -1;
    for (std::size_t i = 0; i < datums_.Count(); ++i)
        if (Listed(datums_.At(i))) InsertRow(datums_.At(i), false);
    // Looked up after the last insertion, when the indexes are final. An unlisted id falls back to
    // the first row, so selected_ stays -1 only for an empty list.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == options_.requestedId) selected_ = static_cast<int>(i);
    if (selected_ < 0 && !rows_.empty()) selected_ = 0;
}

// True also when there are rows but no selection, so Edit and Delete test selected_ themselves.
bool VDatumSelectionRules::EditLive() const {
    return !rows_.empty() && (selected_ < 0 || !IsBuiltIn(SelectedId()));
}

std::string VDatumSelectionRules::EditCaption() const {
    return sProjText(EditLive() ? kTextEditButton : kTextViewButton);
}

void VDatumSelectionRules::Add() {
    // The limit counts listed rows, not the datums in the manager: at 1000 rows one more can be
    // added, at 1001 none.
    if (rows_.size() > 1000) {
        messenger_.Tell(kTextTooManyDatums);
        return;
    }
    VDatum datum;
    if (!dialogs_.ChooseTemplate(&datum)) return;
    // Drops the template's id, so the new datum does not pass for the template itself when ids are
    // compared.
    datum.id = 0;
    if (!dialogs_.EditDatum(datum, false, datums_)) return;
    // The row is made from the object handed to the manager, after AddDatum, so it carries the id
    // that object has by then.
    auto* added = new VDatum(datum);
    datums_.AddDatum(added);
    if (!options_.ellipsoidFilter || added->ellipsoidCode == options_.ellipsoidCode) InsertRow(*added, true);
}

// Works on a copy that replaces the managed datum only after an accepted edit. A built-in datum is
// shown without the confirmation and is never written back.
void VDatumSelectionRules::Edit() {
    if (selected_ < 0) return;
    const int16_t id = SelectedId();
    const bool viewOnly = IsBuiltIn(id);
    if (!viewOnly && !boConfirmDatumEdit(messenger_, definitions_, id)) return;
    VDatum copy;
    if (!datums_.GetById(id, &copy)) return;
    if (!dialogs_.EditDatum(copy, viewOnly, datums_) || viewOnly) return;
    datums_.At(static_cast<std::size_t>(datums_.IndexOfId(id))) = copy;
    // The name may have changed, so the row is taken out and inserted again at its sorted place.
    // Under the ellipsoid filter, a datum moved to another ellipsoid leaves the list and nothing
    // stays selected.
    rows_.erase(rows_.begin() + selected_);
    selected_ = -1;
    if (!options_.ellipsoidFilter || copy.ellipsoidCode == options_.ellipsoidCode) InsertRow(copy, true);
}

// Hands the working copies to the cascade and passes deletedGrids_ along for Ok. The selection
// goes to the replacement if it is listed, else to the row above: removing row 3 selects 2,
// removing row 0 selects the new row 0.
void VDatumSelectionRules::Delete() {
    if (selected_ < 0 || !EditLive()) return;
    int16_t replacement = 0;
    if (!boDeleteDatumCascade(messenger_, datums_, definitions_, &deletedGrids_, SelectedId(),
                              options_.definitionId, options_.ellipsoidCode, options_.ellipsoidFilter, &replacement))
        return;
    const int removed = selected_;
    rows_.erase(rows_.begin() + removed);
    selected_ = -1;
    if (rows_.empty()) return;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (replacement != 0 && rows_[i].id == replacement) selected_ = static_cast<int>(i);
    if (selected_ < 0) selected_ = removed > 0 ? removed - 1 : 0;
}

// The grids are looked up in the caller's definitions before these are overwritten, because the
// working copy may no longer hold them. Returns 0 when nothing is selected.
int16_t VDatumSelectionRules::Ok() {
    for (const int32_t id : deletedGrids_) {
        VProjectionDef grid;
        if (callerDefinitions_.GetById(static_cast<int16_t>(id), &grid)) grids_.MarkModified(grid);
    }
    callerDatums_ = datums_;
    callerDefinitions_ = definitions_;
    return SelectedId();
}
