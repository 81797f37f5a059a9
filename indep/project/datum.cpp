/*
 * Holds datums, their fixed-size record form and the list a manager loads from a datum file. A
 * datum record names its ellipsoid by code alone, so a datum that was read or built in has no
 * ellipsoid object until one is attached, and a converter that needs the axes must wait for that.
 * The manager owns its datums, hands out copies by id, gives new ones the first free id, and
 * writes the whole list back when saved. Datums flagged as deleted are dropped on loading and so
 * vanish from the file at the next save.
 */
#include "indep/project/datum.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "indep/project/binrec.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "classlib/base/bytefield.h"

// The member initialisers in the class leave no ellipsoid owned, so the assignment finds nothing
// to delete.
VDatum::VDatum(const VDatum& other) { *this = other; }

VDatum& VDatum::operator=(const VDatum& other) {
    if (this == &other) return *this;
    dx = other.dx;
    dy = other.dy;
    dz = other.dz;
    rx = other.rx;
    ry = other.ry;
    rz = other.rz;
    scale = other.scale;
    id = other.id;
    ellipsoidCode = other.ellipsoidCode;
    flags = other.flags;
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(description, other.description, sizeof description);
    // An owned ellipsoid is cloned, so each datum deletes its own. One that is not owned is shared
    // by pointer and must outlive both datums.
    if (ownsEllipsoid_) delete ellipsoid_;
    ellipsoid_ = nullptr;
    if (other.ownsEllipsoid_ && other.ellipsoid_)
        ellipsoid_ = new VEllipsoid(*other.ellipsoid_);
    else
        ellipsoid_ = other.ellipsoid_;
    ownsEllipsoid_ = other.ownsEllipsoid_;
    return *this;
}

VDatum::~VDatum() {
    if (ownsEllipsoid_) delete ellipsoid_;
}

void VDatum::AttachEllipsoid(VEllipsoid* ellipsoid, bool owned) {
    // Attaching the same ellipsoid again only changes who owns it; deleting it first would leave
    // the pointer dangling.
    if (ellipsoid == ellipsoid_) {
        ownsEllipsoid_ = owned;
        return;
    }
    if (ownsEllipsoid_) delete ellipsoid_;
    ellipsoid_ = ellipsoid;
    ownsEllipsoid_ = owned;
}

bool VDatum::HasSameParameters(const VDatum& o) const {
    // A NaN in either datum makes the comparison false, so such a datum does not even match
    // itself.
    return std::fabs(dx - o.dx) <= 1e-7 && std::fabs(dy - o.dy) <= 1e-7 && std::fabs(dz - o.dz) <= 1e-7 &&
           std::fabs(rx - o.rx) <= 1e-7 && std::fabs(ry - o.ry) <= 1e-7 && std::fabs(rz - o.rz) <= 1e-7 &&
           std::fabs(scale - o.scale) <= 1e-7;
}

bool VDatum::IsEquivalent(const VDatum& o) const {
    if (!HasSameParameters(o)) return false;
    // Axes decide when both ellipsoids are attached, otherwise the codes do. The built-in NAD83
    // and WGS84 share code 8, zero shifts and scale 1, so they are equivalent and need no
    // Cartesian conversion.
    if (ellipsoid_ && o.ellipsoid_) return ellipsoid_->IsSameShape(*o.ellipsoid_);
    return ellipsoidCode == o.ellipsoidCode;
}

bool VDatum::HasSoundNumbers() const {
    for (double v : {dx, dy, dz, rx, ry, rz, scale})
        if (!std::isfinite(v)) return false;
    // A scale of 0 takes every coordinate to the earth's centre, a negative
    // one through it.
    return scale > 0;
}

bool VDatum::Read(std::istream& in) {
    unsigned char r[kDatumRecordSize];
    // On a failed read the datum keeps its old values.
    if (!readRecordImage(in, r, sizeof r)) return false;
    id = bytefield::GetLE<int16_t>(r);
    // The 12-byte field may be full without a terminator; the member then keeps the first 11
    // characters.
    binrec::setField(name, binrec::getText(r + 2, 12).c_str());
    binrec::setField(description, binrec::getText(r + 14, 60).c_str());
    ellipsoidCode = bytefield::GetLE<int16_t>(r + 74);
    dx = bytefield::GetLE<double>(r + 76);
    dy = bytefield::GetLE<double>(r + 84);
    dz = bytefield::GetLE<double>(r + 92);
    rx = bytefield::GetLE<double>(r + 100);
    ry = bytefield::GetLE<double>(r + 108);
    rz = bytefield::GetLE<double>(r + 116);
    scale = bytefield::GetLE<double>(r + 124);
    flags = bytefield::GetLE<int16_t>(r + 132);
    // The old ellipsoid belonged to the previous values; the caller has to attach one that fits
    // the new code.
    AttachEllipsoid(nullptr, false);
    PROJ_ASSERT(bytefield::GetLE<int32_t>(r + 134) == 0, "datum");
    return true;
}

void VDatum::Write(std::ostream& out) const {
    // The zeroed image supplies bytes 134 to 149, the first four of which Read requires to be 0.
    unsigned char r[kDatumRecordSize] = {};
    bytefield::PutLE<int16_t>(r, id);
    binrec::putText(r + 2, 12, name);
    binrec::putText(r + 14, 60, description);
    bytefield::PutLE<int16_t>(r + 74, ellipsoidCode);
    bytefield::PutLE<double>(r + 76, dx);
    bytefield::PutLE<double>(r + 84, dy);
    bytefield::PutLE<double>(r + 92, dz);
    bytefield::PutLE<double>(r + 100, rx);
    bytefield::PutLE<double>(r + 108, ry);
    bytefield::PutLE<double>(r + 116, rz);
    bytefield::PutLE<double>(r + 124, scale);
    bytefield::PutLE<int16_t>(r + 132, flags);
    out.write(reinterpret_cast<const char*>(r), sizeof r);
}

bool VDatum::ReadById(VDatumFileManager& file, int16_t wantedId) {
    if (!FindRecordById(file.Path().c_str(), file, wantedId, kDatumRecordSize, 0, 0)) return false;
    // When the numbers are unsound the result is false, yet this datum has already taken the
    // record's values.
    return Read(file.Stream()) && HasSoundNumbers();
}

namespace {

VDatum makeDatum(int16_t id, const char* name, const char* description, int16_t ellipsoid, double dx, double dy,
                 double dz, double rx, double ry, double rz, double scale) {
    // No ellipsoid is attached and the flags stay 0, so each built-in carries only its ellipsoid
    // code.
    VDatum d;
    d.id = id;
    binrec::setField(d.name, name);
    binrec::setField(d.description, description);
    d.ellipsoidCode = ellipsoid;
    d.dx = dx;
    d.dy = dy;
    d.dz = dz;
    d.rx = rx;
    d.ry = ry;
    d.rz = rz;
    d.scale = scale;
    return d;
}

}  // namespace

const std::vector<VDatum>& builtInDatums() {
    static const std::vector<VDatum> table = {
        makeDatum(10001, "NAD27", "North American Conus 1927", 0, -8.0, 160.0, 176.0, 0, 0, 0, 1.0),
        makeDatum(10002, "NAD83", "North American 1983", 8, 0, 0, 0, 0, 0, 0, 1.0),
        makeDatum(10003, "NZGD49", "New Zealand Grid Datum 1949", 4, 84.0, -22.0, 209.0, 0, 0, 0, 1.0),
        makeDatum(10004, "HD-72", "HD-72 (Hungarian EOV)", 23, -19.4858, -6.6064, -12.4636, 8.01345139811e-07,
                  -5.66808376706e-06, 1.80089525091e-05, 1.0000001231),
        makeDatum(10005, "S-JTSK", "S-JTSK (System of Unified Cadast. Triangulation Net.)", 2, 574.4, 119.4,
                  421.6, -3.16243964187e-05, -3.82517994396e-06, -2.50018415348e-05, 1.00000739005),
        makeDatum(10006, "CH1903", "CH1903 (Swiss LV03)", 2, 660.077, 13.551, 369.344, 3.90187746831e-06,
                  2.80076378763e-06, 4.61658979699e-06, 1.00000566003),
        makeDatum(10007, "CH1903+", "CH1903+ (Swiss LV95)", 2, 674.87, 15.086, 405.838, 0, 0, 0, 1.0),
        makeDatum(10008, "WGS84", "World Geodetic System - 1984", 8, 0, 0, 0, 0, 0, 0, 1.0),
    };
    return table;
}

VDatumManager::VDatumManager() = default;

VDatumManager::VDatumManager(const char* path, int16_t firstId)
    : VDatumManager(*openRecordFile<VDatumFileManager>(path), firstId) {}

VDatumManager::VDatumManager(VDatumFileManager& file, int16_t firstId) : firstId_(firstId) {
    if (!file.IsValid()) throw VXInvalidFile(file.Path(), "a datum file");
    // The built-ins join the list only for this first id, and ahead of the file's own datums.
    if (firstId == 10001)
        for (const VDatum& d : builtInDatums()) items_.push_back(std::make_unique<VDatum>(d));
    while (file.Stream().good()) {
        auto d = std::make_unique<VDatum>();
        if (!d->Read(file.Stream())) break;
        // Deleted, reserved and nameless records are skipped before the numbers are checked, so
        // bad numbers in them do not reject the whole file.
        if (d->flags & kDatumDeletedFlag) continue;
        // Saving a list with built-ins writes them too; skipping their ids here keeps them from
        // appearing twice after a reload.
        if (d->id >= 10001 && d->id <= 10008) continue;
        if (d->name[0] == 0) continue;
        // Every coordinate through such a datum would be lost.
        if (!d->HasSoundNumbers()) throw VXInvalidFile(file.Path(), "a datum file");
        items_.push_back(std::move(d));
    }
    path_ = file.Path();
}

VDatumManager& VDatumManager::operator=(const VDatumManager& other) {
    if (this == &other) return *this;
    // The old datums are destroyed here, so pointers and references obtained through At become
    // invalid.
    items_.clear();
    for (const auto& d : other.items_) items_.push_back(std::make_unique<VDatum>(*d));
    path_ = other.path_;
    firstId_ = other.firstId_;
    return *this;
}

bool VDatumManager::GetById(int16_t id, VDatum* out) const {
    PROJ_ASSERT(out != nullptr, "datum");
    const int i = IndexOfId(id);
    // The caller's datum is left as it was when the id is unknown.
    if (i < 0) return false;
    *out = *items_[static_cast<std::size_t>(i)];
    return true;
}

int VDatumManager::IndexOfId(int16_t id) const {
    // With duplicate ids the first one in the list is found.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (static_cast<uint16_t>(items_[i]->id) == static_cast<uint16_t>(id)) return static_cast<int>(i);
    return -1;
}

int16_t VDatumManager::NextFreeId() const {
    uint16_t end = static_cast<uint16_t>(firstId_);
    if (!items_.empty()) end = static_cast<uint16_t>(items_.back()->id);
    // Looks for a gap up to the last datum's id. With first id 29 and ids 29, 30, 32 the result is
    // 31; without the gap it would be 33, and an empty list gives 29. The counter is wider than an
    // id, so the loop also ends when the last id is 65535.
    for (uint32_t i = static_cast<uint16_t>(firstId_); i <= end; ++i)
        if (IndexOfId(static_cast<int16_t>(i)) < 0) return static_cast<int16_t>(i);
    return static_cast<int16_t>(end + 1);
}

void VDatumManager::AddDatum(VDatum* datum) {
    PROJ_ASSERT(datum != nullptr, "datum");
    // Any id the caller set is overwritten. The manager owns the datum from here on, and the
    // caller must not delete it.
    datum->id = NextFreeId();
    std::unique_ptr<VDatum> owned(datum);
    const auto id = static_cast<uint16_t>(datum->id);
    // Inserts behind the leading run of ids not above the new one, so 31 lands between 30 and 32.
    auto it = items_.begin();
    while (it != items_.end() && static_cast<uint16_t>((*it)->id) <= id) ++it;
    items_.insert(it, std::move(owned));
}

bool VDatumManager::Save(const char* path) const {
    PROJ_ASSERT(path != nullptr, "datum");
    VDatumFileManager file(path, ProjFileMode::Create);
    // The file is committed only after every record was written without error.
    return Write(file) && file.Commit();
}

bool VDatumManager::Write(VDatumFileManager& file) const {
    if (!file.IsValid()) return false;
    file.SeekPastHeader();
    for (const auto& d : items_) d->Write(file.Stream());
    return file.Good();
}

// A manager that was not loaded from a file has no path; there is nothing to write and that counts
// as success.
bool VDatumManager::SaveToOwnFile() const { return path_.empty() ? true : Save(path_.c_str()); }
