/*
 * Keeps the point table of a local grid: its cells, order, names and edits, the projections it is
 * shown in, and the parameters fitted to it. Each point holds several coordinate slots with status
 * bits; an edit marks dependent slots stale and has helper_ compute them again. modified_ records
 * that points and parameters may disagree: edits set it, a successful ComputeParameters clears it,
 * and ConfirmParameters acts on it. When a point needs correcting, its cell is left in
 * editRequest_ for TakeEditRequest.
 */
#include "win/project/rules/lgtable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "classlib/base/numparse.h"
#include "indep/except/vxbase.h"
#include "indep/project/projerr.h"
#include "win/convert/dmsentry.h"
#include "win/project/rules/pagerules.h"

namespace {

bool HasDigit(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The fields are read back as numbers, so a minutes text of 05 prints as 5. Hemisphere 1 means S
// or W, and the escaped bytes are the degree sign in UTF-8.
std::string DmsText(double radians, bool latitude) {
    const VDMSFields f = vRadToDMSFields(radians, latitude ? kDMSLatitude : kDMSLongitude, 5);
    char buffer[96];
    const char* hemisphere = latitude ? (f.hemisphere == 1 ? "S" : "N") : (f.hemisphere == 1 ? "W" : "E");
    long degrees = 0, minutes = 0;
    double seconds = 0;
    const char* p = f.degrees.c_str();
    boScanInt(p, degrees);
    p = f.minutes.c_str();
    boScanInt(p, minutes);
    p = f.seconds.c_str();
    boScanDouble(p, seconds);
    std::snprintf(buffer, sizeof buffer, "%ld\xC2\xB0 %ld' %0.5f\"%s", degrees, minutes, seconds, hemisphere);
    return buffer;
}

}  // namespace

// Compares runs of digits by value: for P2 and P10 the P matches, then 2 < 10 gives -1, where
// strcmp would put P10 first. A difference in other characters, or a text without digits, falls
// back to strcmp on the whole strings. So do texts that match to the end: A1 and A01 are still
// told apart.
int iCompareTextAndNumbers(const std::string& a, const std::string& b) {
    const auto whole = [&] { return Sign(std::strcmp(a.c_str(), b.c_str())); };
    if (!HasDigit(a) || !HasDigit(b)) return whole();
    const char* p = a.c_str();
    const char* q = b.c_str();
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        while (std::isspace(static_cast<unsigned char>(*q))) ++q;
        double x = 0, y = 0;
        // The scans move copies, so when only one side is a number both positions stay put for the
        // character comparison below.
        const char* p2 = p;
        const char* q2 = q;
        const bool nx = std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == '+'
                            ? boScanDouble(p2, x)
                            : false;
        const bool ny = std::isdigit(static_cast<unsigned char>(*q)) || *q == '.' || *q == '-' || *q == '+'
                            ? boScanDouble(q2, y)
                            : false;
        if (nx && ny) {
            if (x != y) return x < y ? -1 : 1;
            p = p2;
            q = q2;
            continue;
        }
        if (*p != 0 && *p == *q) {
            ++p;
            ++q;
            continue;
        }
        if (*p == 0 && *q == 0) return whole();
        return whole();
    }
}

VLocalGridTableRules::VLocalGridTableRules(VProjectionLinkManager& links, const VLocalGridParams& params,
                                           bool paramsSet, VProjMessenger& messenger)
    : messenger_(messenger), helper_(&links), params_(params), paramsSet_(paramsSet) {
    // Without parameters the helper gets no grid until SetParameters supplies one.
    if (paramsSet_) helper_.SetLocalGrid(params_);
}

std::string VLocalGridTableRules::ColumnTitle(int column) const {
    if (column == 1 && geographicDisplay_) return sProjText(kTextColLatitude);
    if (column == 2 && geographicDisplay_) return sProjText(kTextColLongitude);
    // Two text ids are skipped after column 2: column 2 uses kTextColName + 2, column 3 uses
    // kTextColName + 5.
    return sProjText(kTextColName + static_cast<uint32_t>(column) + (column >= 3 ? 2u : 0u));
}

int VLocalGridTableRules::Slot(int column) const {
    if (column == 1 || column == 2) return kLgSlotDisplay;
    if (column == 3 || column == 4) return kLgSlotLocal;
    return kLgSlotResidual;
}

// On a geographic display column 1 is the latitude, which is the y component, so x and y change
// places. From column 3 on, odd columns are x and even ones y.
unsigned VLocalGridTableRules::Mask(int column) const {
    if (column == 1) return geographicDisplay_ ? kLgY : kLgX;
    if (column == 2) return geographicDisplay_ ? kLgX : kLgY;
    return column % 2 == 1 ? kLgX : kLgY;
}

std::string VLocalGridTableRules::CellText(int row, int column) const {
    const VLocalGridCoord& p = Point(row);
    if (column == 0) return p.GetName();
    vAssert(column > 0 && column < kColumns);
    const int slot = Slot(column);
    const unsigned mask = Mask(column);
    // A component without a value shows as an empty cell, not as 0.000. SortByColumn relies on
    // this to put such rows last.
    if (p.IsStatusClear(slot, mask)) return {};
    const VCoordinate c = p.GetSlot(slot);
    const double v = mask == kLgX ? c.x : c.y;
    if (slot == kLgSlotDisplay && geographicDisplay_) return DmsText(v, column == 1);
    return sFormatFixed(v, 3);
}

VCellKind VLocalGridTableRules::CellKind(int column) const {
    switch (column) {
    case 0: return VCellKind::Name;
    case 1: case 2: return geographicDisplay_ ? VCellKind::Angle : VCellKind::Number;
    case 3: case 4: return VCellKind::Number;
    default: return VCellKind::None;
    }
}

void VLocalGridTableRules::RecomputeRow(int row) {
    VLocalGridCoord& p = Point(row);
    helper_.ComputeDisplay(&p);
    helper_.ComputeResidual(&p);
}

// An index outside the list appends. The selection moves along with its point when the new one
// goes in at or before it. The size limit is not tested here; callers ask CanAddPoint first.
int VLocalGridTableRules::AddPoint(const VLocalGridCoord& point, int index) {
    auto owned = std::make_unique<VLocalGridCoord>(point);
    const int at = index < 0 || index > Count() ? Count() : index;
    if (selected_ >= at) ++selected_;
    rows_.insert(rows_.begin() + at, std::move(owned));
    modified_ = true;
    RecomputeRow(at);
    return at;
}

bool VLocalGridTableRules::CanAddPoint() {
    if (Count() < kMaxPoints) return true;
    messenger_.Tell(kTextGridListFull);
    return false;
}

int VLocalGridTableRules::FindPointByName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (strcasecmp(Point(i).GetName(), name.c_str()) == 0) return i;
    return -1;
}

bool VLocalGridTableRules::NewPoint() {
    if (!CanAddPoint()) return false;
    // Tries numbers from counter_ up until a name is free. The counter keeps its place, so the
    // next call does not start over.
    std::string name;
    while (PointNameExists(name = sProjText(kTextNewPoint, {std::to_string(counter_)}))) ++counter_;
    VLocalGridCoord point;
    point.SetName(name.c_str());
    // Inserts right below the selected point, or at the end when none is selected.
    const int row = AddPoint(point, selected_ < 0 ? -1 : selected_ + 1);
    selected_ = row;
    return true;
}

void VLocalGridTableRules::DeleteSelectedPoint() {
    if (selected_ < 0 || selected_ >= Count()) return;
    modified_ = true;
    rows_.erase(rows_.begin() + selected_);
    // The selection stays at the same index, so the next point takes it. After removing the last
    // row it moves up one, and to -1 when the list is empty.
    if (selected_ >= Count()) selected_ = Count() - 1;
}

void VLocalGridTableRules::ToggleEnabled() {
    if (selected_ < 0 || selected_ >= Count()) return;
    modified_ = true;
    VLocalGridCoord& p = Point(selected_);
    p.Enable(p.IsEnabled() ? 0 : 1);
}

void VLocalGridTableRules::SortByColumn(int column) {
    std::vector<std::pair<std::string, std::unique_ptr<VLocalGridCoord>>> keyed;
    // std::move is only a cast here; the pointer leaves rows_ when the pair is built inside
    // emplace_back, after CellText has read the row.
    for (int i = 0; i < Count(); ++i) keyed.emplace_back(CellText(i, column), std::move(rows_[static_cast<std::size_t>(i)]));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // An empty cell sorts after one with a value; equal cells by name.
        if (a.first.empty() != b.first.empty()) return b.first.empty();
        const int c = iCompareTextAndNumbers(a.first, b.first);
        if (c != 0) return c < 0;
        return iCompareTextAndNumbers(a.second->GetName(), b.second->GetName()) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) rows_[i] = std::move(keyed[i].second);
}

bool VLocalGridTableRules::CommitName(int row, const std::string& text) {
    const std::string name = sTrimBlanks(text);
    if (name.empty()) {
        messenger_.Tell(kTextPointNameEmpty);
        return false;
    }
    const int other = FindPointByName(name);
    // A match on the row itself is allowed, so a name can be changed in case only.
    if (other >= 0 && other != row) {
        messenger_.Tell(kTextPointNameExists);
        return false;
    }
    Point(row).SetName(name.substr(0, 16).c_str());
    return true;
}

bool VLocalGridTableRules::CommitNumber(int row, int column, const std::string& text) {
    const std::string trimmed = sTrimBlanks(text.substr(0, 128));
    if (trimmed.empty()) {
        // An emptied cell no longer holds a coordinate.
        VLocalGridCoord& p = Point(row);
        const int slot = Slot(column);
        const unsigned mask = Mask(column);
        p.SetComponent(slot, 0.0, mask);
        // The status bit is cleared after the component is written, so the cell ends up without a
        // value whatever the write did to it.
        p.SetStatus(slot, static_cast<uint8_t>(p.GetStatus(slot) & ~mask));
        p.MarkStale(kLgSlotResidual, kLgXYZ);
        // The geographic and mapping positions follow from the displayed one, so both are marked
        // stale before RecomputeRow runs.
        if (slot == kLgSlotDisplay) {
            p.MarkStale(kLgSlotGeographic, kLgXYZ);
            p.MarkStale(kLgSlotMapping, kLgXYZ);
        }
        modified_ = true;
        RecomputeRow(row);
        return true;
    }
    double value = 0;
    if (!boParseDouble(trimmed.c_str(), &value)) {
        messenger_.Tell(kTextGridCellNotNumber, {trimmed});
        return false;
    }
    SetCellValue(row, column, value);
    return true;
}

// Takes the value as the slot stores it: for a latitude or longitude that is radians, because
// CellText passes the stored component straight to DmsText.
void VLocalGridTableRules::SetCellValue(int row, int column, double value) {
    vAssert(column >= 1 && column <= 4);
    modified_ = true;
    VLocalGridCoord& p = Point(row);
    p.SetComponent(Slot(column), value, Mask(column));
    p.MarkStale(kLgSlotResidual, kLgXYZ);
    RecomputeRow(row);
}

// Geographic positions carry the points from the old projections to the new ones. They are
// computed first, while the helper still has the old projections; then the affected slots go
// stale, the projections are exchanged, and display and residuals are computed again. Returns
// false on cancel, on a request to edit, or when a projection cannot be built.
bool VLocalGridTableRules::SetProjections(int16_t mappingId, int16_t displayId, double unitFactor,
                                          int16_t displayType) {
    if (displayId == 0) displayId = mappingId;
    const bool mChanged = mappingId != helper_.GetMappingId();
    const bool dChanged = displayId != helper_.GetDisplayId();
    if (!mChanged && !dChanged) return true;
    modified_ = true;
    int bad = -1;
    for (int i = 0; i < Count(); ++i) {
        VLocalGridCoord& p = Point(i);
        // A point without a displayed coordinate is not an error. With several bad points, the
        // last one is offered for editing.
        if (!helper_.ComputeGeographic(&p) && !p.IsStatusClear(kLgSlotDisplay, kLgXYZ)) bad = i;
    }
    if (bad >= 0) {
        const int answer = messenger_.Question(kTextInvalidCoordinate, {}, VAskButtons::YesNoCancel, VAskKind::Warning);
        if (answer == kAnswerCancel) return false;
        if (answer == kAnswerYes) {
            // Column 1 is the first coordinate cell of the row. Answering No goes on with the
            // point as it is.
            editRequest_ = std::make_pair(bad, 1);
            return false;
        }
    }
    // The zone is chosen from a hint, the mean of the points that have a geographic x and y: 0.10
    // and 0.14 radians give 0.12. It is set before the projections are built. Without such points
    // an earlier hint is kept.
    if (displayType == kProjTypeUtmAuto) {
        VCoordinate sum(0, 0, 0);
        int n = 0;
        for (int i = 0; i < Count(); ++i) {
            const VLocalGridCoord& p = Point(i);
            if (!p.TestStatus(kLgSlotGeographic, kLgXY)) continue;
            const VCoordinate g = p.GetGeographic();
            sum = VCoordinate(sum.x + g.x, sum.y + g.y, sum.z + g.z);
            ++n;
        }
        if (n > 0) {
            helper_.hint = VCoordinate(sum.x / n, sum.y / n, sum.z / n);
            helper_.hintSet = true;
        } else if (!helper_.hintSet) {
            messenger_.Tell(kTextUtmAutoNoZone, {}, VAskKind::Information);
        }
    }
    for (int i = 0; i < Count(); ++i) {
        if (mChanged) Point(i).MarkStale(kLgSlotMapping, kLgXYZ);
        if (dChanged) Point(i).MarkStale(kLgSlotDisplay, kLgXYZ);
    }
    bool built = true;
    try {
        if (mChanged) built = helper_.SetMappingProjection(mappingId);
        if (built && dChanged) built = helper_.SetDisplayProjection(displayId);
    } catch (const VXProjection&) {
        built = false;
    }
    if (!built) {
        messenger_.Tell(kTextCannotBuildConverter);
        return false;
    }
    unitFactor_ = unitFactor;
    geographicDisplay_ = displayType == kProjTypeGeographic;
    bool missing = false;
    for (int i = 0; i < Count(); ++i) {
        VLocalGridCoord& p = Point(i);
        if (!helper_.ComputeDisplay(&p) && !p.IsStatusClear(kLgSlotMapping, kLgXYZ)) missing = true;
        helper_.ComputeResidual(&p);
    }
    // Not shown when the user has already been asked about a bad point above.
    if (missing && bad < 0) messenger_.Tell(kTextReferenceNotComputed, {}, VAskKind::Information);
    return true;
}

void VLocalGridTableRules::SetParameters(const VLocalGridParams& params) {
    // paramsSet_ is tested too, so that first parameters equal to the initial ones are still
    // passed to the helper.
    if (paramsSet_ && params_ == params) return;
    paramsSet_ = true;
    params_ = params;
    helper_.SetLocalGrid(params_);
    for (int i = 0; i < Count(); ++i) {
        // Only residuals depend on the parameters; the other slots keep their values.
        Point(i).MarkStale(kLgSlotResidual, kLgXYZ);
        helper_.ComputeResidual(&Point(i));
    }
}

// Brings the mapping coordinates up to date, then fits into a local variable, so a failed fit
// leaves the current parameters as they were.
bool VLocalGridTableRules::ComputeParameters() {
    for (int i = 0; i < Count(); ++i) helper_.ComputeMapping(&Point(i));
    VLocalGridParams fitted;
    bool ok = false;
    try {
        VLocalGridIterTable points(*this);
        ok = ComputeLocalGridFromPoints(points, &fitted, unitFactor_);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        // A failed fit leaves the list modified, so OK cannot go on with
        // parameters that no longer match it.
        messenger_.Tell(kTextCannotComputeGrid);
        return false;
    }
    SetParameters(fitted);
    modified_ = false;
    return true;
}

// Decides whether OK may go on. Unmodified points pass at once; modified ones need parameters that
// were set at least once. Answering No keeps the present parameters, yet the points are still
// checked.
bool VLocalGridTableRules::ConfirmParameters() {
    if (!modified_) return true;
    if (!paramsSet_) {
        messenger_.Tell(kTextGridNeverComputed);
        return false;
    }
    const int answer = messenger_.Question(kTextRecomputeGrid, {}, VAskButtons::YesNoCancel);
    if (answer == kAnswerCancel) return false;
    for (int i = 0; i < Count(); ++i) {
        VLocalGridCoord& p = Point(i);
        // Disabled points are not checked. An enabled one needs x and y in both the mapping and
        // the local slot.
        const bool fine = !p.IsEnabled() || (helper_.ComputeMapping(&p) && p.TestStatus(kLgSlotMapping, kLgXY) &&
                                             p.TestStatus(kLgSlotLocal, kLgXY));
        if (fine) continue;
        const int a = messenger_.Question(kTextInvalidCoordinate, {}, VAskButtons::YesNoCancel);
        if (a == kAnswerCancel) return false;
        if (a == kAnswerYes) {
            editRequest_ = std::make_pair(i, 1);
            return false;
        }
        // Answering No ends the check, so further bad points raise no more questions.
        break;
    }
    if (answer == kAnswerYes && !ComputeParameters()) return false;
    return true;
}

VLocalGridStatistics VLocalGridTableRules::Statistics() const {
    VLocalGridStatistics s;
    double sum = 0;
    for (const auto& p : rows_) {
        if (!p->IsEnabled() || !p->TestStatus(kLgSlotLocal, kLgXY)) continue;
        const VCoordinate r = p->GetResidual();
        sum += r.x * r.x + r.y * r.y;
        ++s.count;
    }
    s.valid = s.count > 0;
    // Each point adds two squared components, and the divisor is one less than their number.
    // Residuals (1, 1) and (1, 0) give a sum of 3 over 2 * 2 - 1 = 3, so the rms is 1. With no
    // points counted the division is skipped and valid is false.
    if (s.valid) s.rms = std::sqrt(sum / (2.0 * s.count - 1.0));
    return s;
}

// Hands out the request as row and column and clears it, so the same cell is not opened twice.
std::optional<std::pair<int, int>> VLocalGridTableRules::TakeEditRequest() {
    auto r = editRequest_;
    editRequest_.reset();
    return r;
}
