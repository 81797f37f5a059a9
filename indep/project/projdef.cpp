/*
 * Reads, writes and holds projection definitions as fixed-size little-endian records. Loading a
 * file keeps the live records in file order, then ties each local grid to its base through the id
 * packed in params[0] and gives it the datum at the end of its base chain. Bases tied by the
 * manager's loader belong to its list, while copies and definitions read by id own a private
 * chain; ownsBase_ tells the two apart. The last id seen is carried along so that numbering goes
 * on from it, and a save adds a marker record when the remaining records no longer show it.
 */
#include "indep/project/projdef.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "indep/project/binrec.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "classlib/base/bytefield.h"

// Clones the base chain as well, by recursion, so the copy stays usable after the definition or
// manager it came from is gone.
VProjectionDef::VProjectionDef(const VProjectionDef& other) {
    CopyData(other);
    if (other.base_) {
        base_ = new VProjectionDef(*other.base_);
        ownsBase_ = true;
    }
}

VProjectionDef& VProjectionDef::operator=(const VProjectionDef& other) {
    if (this == &other) return *this;
    CopyData(other);
    // Equal pointers mean that there is no base or that both share one; it stays attached with its
    // ownership as before.
    if (base_ == other.base_) return *this;
    // The old chain is freed only after the copy is made, because other may itself be a link of
    // that chain.
    VProjectionDef* old = ownsBase_ ? base_ : nullptr;
    base_ = nullptr;
    ownsBase_ = false;
    if (other.base_) {
        base_ = new VProjectionDef(*other.base_);
        ownsBase_ = true;
    }
    delete old;
    return *this;
}

VProjectionDef::~VProjectionDef() {
    if (ownsBase_) delete base_;
}

// Leaves base_ and ownsBase_ alone, so the callers settle the base themselves. Copying params as
// raw bytes keeps a base id packed in slot 0 bit for bit.
void VProjectionDef::CopyData(const VProjectionDef& o) {
    id = o.id;
    type = o.type;
    std::memcpy(name, o.name, sizeof name);
    std::memcpy(description, o.description, sizeof description);
    datumId = o.datumId;
    std::memcpy(params, o.params, sizeof params);
    flags = o.flags;
    unitFactor = o.unitFactor;
}

// With owned true this definition deletes the base later; otherwise the base must outlive it. The
// base's id and datum are copied once, here, so it has to be filled in before the call.
void VProjectionDef::AttachBaseDefinition(VProjectionDef* base, bool owned) {
    if (base == base_) return;
    if (ownsBase_) delete base_;
    base_ = base;
    ownsBase_ = owned;
    PROJ_CHECK_PTR(base, "projdef");
    // The base id lives in the low two bytes (the first two on file) of slot 0.
    auto bits = std::bit_cast<uint64_t>(params[0]);
    // Only the low 16 bits change: base id 300 (0x012c) puts the bytes 2c 01 first on file. The
    // cast to uint16_t keeps a negative id from spreading its sign over the other 48 bits.
    bits = (bits & ~uint64_t{0xffff}) | static_cast<uint16_t>(base->id);
    params[0] = std::bit_cast<double>(bits);
    datumId = base->datumId;
}

// Zero stands for no base. Other types may keep an ordinary number in slot 0, which must not be
// taken for an id.
int16_t VProjectionDef::GetBaseDefinitionId() const {
    if (type != kProjTypeLocalGrid) return 0;
    return static_cast<int16_t>(std::bit_cast<uint64_t>(params[0]) & 0xffff);
}

bool VProjectionDef::HasSoundNumbers() const {
    if (!std::isfinite(unitFactor) || unitFactor <= 0.0) return false;
    // A local grid's first slot carries its base id in its bytes, not a number.
    for (int i = type == kProjTypeLocalGrid ? 1 : 0; i < 14; ++i)
        if (!std::isfinite(params[i])) return false;
    return true;
}

bool VProjectionDef::operator==(const VProjectionDef& o) const {
    // Slots match by value or by bits: 0.0 equals -0.0 by value, while a packed base id whose
    // bytes happen to form a NaN can match only by bits.
    for (int i = 0; i < 14; ++i)
        if (!(params[i] == o.params[i]) && std::bit_cast<uint64_t>(params[i]) != std::bit_cast<uint64_t>(o.params[i]))
            return false;
    return flags == o.flags && id == o.id && type == o.type && datumId == o.datumId &&
           unitFactor == o.unitFactor && std::strcmp(name, o.name) == 0 &&
           std::strcmp(description, o.description) == 0;
}

// Unpacks by fixed offsets: the 14 doubles from 78 end at 78 + 8 * 14 = 190, where the flags
// begin. The fields stay untouched when the record image cannot be read. Whether the numbers are
// usable is left to the callers, through HasSoundNumbers.
bool VProjectionDef::Read(std::istream& in) {
    unsigned char r[kProjectionDefRecordSize];
    if (!readRecordImage(in, r, sizeof r)) return false;
    id = bytefield::GetLE<int16_t>(r);
    type = bytefield::GetLE<int16_t>(r + 2);
    binrec::setField(name, binrec::getText(r + 4, 12).c_str());
    binrec::setField(description, binrec::getText(r + 16, 60).c_str());
    datumId = bytefield::GetLE<int16_t>(r + 76);
    for (int i = 0; i < 14; ++i) params[i] = bytefield::GetLE<double>(r + 78 + 8 * i);
    flags = bytefield::GetLE<int16_t>(r + 190);
    unitFactor = bytefield::GetLE<double>(r + 192);
    // A stored zero becomes 1.0 and so passes HasSoundNumbers; a negative or non-finite factor is
    // kept and refused there.
    if (unitFactor == 0.0) unitFactor = 1.0;
    PROJ_ASSERT(bytefield::GetLE<int32_t>(r + 200) == 0, "projdef");
    return true;
}

void VProjectionDef::Write(std::ostream& out) const {
    PROJ_ASSERT((flags & kProjDefGenerated) == 0, "projdef");
    // Bytes 200 to 255 are not set below and go out as zeros; Read expects zeros in the first four
    // of them.
    unsigned char r[kProjectionDefRecordSize] = {};
    bytefield::PutLE<int16_t>(r, id);
    bytefield::PutLE<int16_t>(r + 2, type);
    binrec::putText(r + 4, 12, name);
    binrec::putText(r + 16, 60, description);
    bytefield::PutLE<int16_t>(r + 76, datumId);
    for (int i = 0; i < 14; ++i) bytefield::PutLE<double>(r + 78 + 8 * i, params[i]);
    bytefield::PutLE<int16_t>(r + 190, flags);
    bytefield::PutLE<double>(r + 192, unitFactor);
    out.write(reinterpret_cast<const char*>(r), sizeof r);
}

bool VProjectionDef::ReadById(VProjectionDefFileManager& file, int16_t wantedId) {
    std::vector<int16_t> seen;
    return ReadByIdGuarded(file, wantedId, seen);
}

// Reads the record, then its base by recursion, so the datum taken over on attaching is already
// the one from the end of the chain. For grid 7 on 8 on 7, seen holds 7 and 8 when 7 comes up
// again, and the read fails.
bool VProjectionDef::ReadByIdGuarded(VProjectionDefFileManager& file, int16_t wantedId,
                                     std::vector<int16_t>& seen) {
    // A chain of local-grid bases that loops back on itself is refused.
    if (std::find(seen.begin(), seen.end(), wantedId) != seen.end()) return false;
    seen.push_back(wantedId);
    if (!FindRecordById(file.Path().c_str(), file, wantedId, kProjectionDefRecordSize, 0, 0)) return false;
    if (!Read(file.Stream()) || !HasSoundNumbers()) return false;
    const int16_t baseId = GetBaseDefinitionId();
    if (baseId == 0) return true;
    // Held by a unique_ptr so that a nested read that throws does not leak it; release() then
    // hands it to this definition.
    auto base = std::make_unique<VProjectionDef>();
    const bool ok = base->ReadByIdGuarded(file, baseId, seen);
    AttachBaseDefinition(base.release(), true);
    return ok;
}

// The array takes ownership of def. An index past the end appends.
void VProjectionDefManagerArray::AddAt(VProjectionDef* def, std::size_t index) {
    index = std::min(index, items_.size());
    items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(index), def);
}

VProjectionDef* VProjectionDefManagerArray::Detach(std::size_t index, bool destroy) {
    PROJ_ASSERT(index < items_.size(), "projdef");
    // release() has to come before the erase, which would otherwise delete the definition to be
    // returned.
    VProjectionDef* kept = destroy ? nullptr : items_[index].release();
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return kept;
}

VProjectionDef* VProjectionDefManagerArray::FirstThat(bool (*test)(const VProjectionDef&, int16_t),
                                                      int16_t arg) const {
    for (const auto& d : items_)
        if (test(*d, arg)) return d.get();
    return nullptr;
}

VProjectionDefManager::VProjectionDefManager(const char* path, int16_t firstId)
    : VProjectionDefManager(*openRecordFile<VProjectionDefFileManager>(path), firstId) {}

VProjectionDefManager::VProjectionDefManager(VProjectionDefFileManager& file, int16_t firstId) {
    const std::string& path = file.Path();
    if (!file.IsValid()) throw VXInvalidFile(path, "a projection definitions file");
    // With firstId 1, a file without records leaves lastId_ at 0, so the first id handed out is 1.
    lastId_ = static_cast<int16_t>(firstId - 1);
    firstId_ = firstId;
    while (file.Stream().good()) {
        auto d = std::make_unique<VProjectionDef>();
        if (!d->Read(file.Stream())) break;
        if (d->name[0] == 0) continue;
        // Generated definitions live only in memory and cannot be saved; a
        // file that holds one is damaged.
        if (d->flags & kProjDefGenerated) throw VXInvalidFile(path, "a projection definitions file");
        // Set before the deleted check, so a marker's id counts though its record is dropped:
        // definitions 1 to 5 followed by a marker 9 make 10 the next id. The last named record
        // decides, not the highest id.
        lastId_ = d->id;
        if (d->flags & kProjDefDeleted) continue;
        // Every coordinate through a NaN or a zero-or-less unit would be lost.
        if (!d->HasSoundNumbers()) throw VXInvalidFile(path, "a projection definitions file");
        items_.push_back(std::move(d));
    }
    // Linking waits until all records are loaded, since a grid may come before its base. The bases
    // stay owned by items_, hence the false.
    for (auto& d : items_) {
        const int16_t baseId = d->GetBaseDefinitionId();
        if (baseId == 0) continue;
        const int i = IndexOfId(baseId);
        VProjectionDef* base = i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].get();
        PROJ_CHECK_PTR(base, "projdef");  // a local grid whose base is not in the file
        d->AttachBaseDefinition(base, false);
    }
    // Copies follow the base chain, so a chain that loops is a damaged file.
    // A grid on a grid copied its base's datum before that base had its own
    // when the records come child first: each takes the datum that ends its
    // chain, as a grid read by id does, whatever the order of the records.
    for (const auto& d : items_) {
        const VProjectionDef* end = d.get();
        // A chain without a loop has at most items_.size() - 1 steps. With two grids based on each
        // other, n reaches 2 back at the start and the file is refused.
        for (std::size_t n = 0; end->GetBaseDefinition() != nullptr; ++n, end = end->GetBaseDefinition())
            if (n >= items_.size()) throw VXInvalidFile(path, "a projection definitions file");
        d->datumId = end->datumId;
    }
    path_ = path;
}

// The copies are deep, so a grid here owns a private base chain instead of pointing at its
// neighbours in items_.
VProjectionDefManager& VProjectionDefManager::operator=(const VProjectionDefManager& other) {
    if (this == &other) return *this;
    Flush();
    for (const auto& d : other.items_) items_.push_back(std::make_unique<VProjectionDef>(*d));
    path_ = other.path_;
    lastId_ = other.lastId_;
    firstId_ = other.firstId_;
    return *this;
}

// out receives its own copy, base chain included, and keeps its former content when the id is
// unknown.
bool VProjectionDefManager::GetById(int16_t id, VProjectionDef* out) const {
    PROJ_ASSERT(out != nullptr, "projdef");
    const int i = IndexOfId(id);
    if (i < 0) return false;
    *out = *items_[static_cast<std::size_t>(i)];
    return true;
}

int VProjectionDefManager::IndexOfId(int16_t id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (static_cast<uint16_t>(items_[i]->id) == static_cast<uint16_t>(id)) return static_cast<int>(i);
    return -1;
}

bool VProjectionDefManager::GetLocalGridsOnBase(int16_t baseId, std::vector<VProjectionDef*>* out) const {
    // Definitions that are not local grids report base id 0, so a search for 0 would match them.
    PROJ_ASSERT(baseId != 0, "projdef");
    PROJ_ASSERT(out != nullptr, "projdef");
    for (const auto& d : items_)
        if (d->GetBaseDefinitionId() == baseId) out->push_back(d.get());
    // Hits are appended and the whole vector is tested, so true means a hit only if out came in
    // empty. The pointers remain owned by the manager.
    return !out->empty();
}

// The list takes ownership of def. With keepId both its id and lastId_ stay as they are.
void VProjectionDefManager::AddDefinition(VProjectionDef* def, bool keepId) {
    PROJ_ASSERT(def != nullptr, "projdef");
    if (!keepId) {
        def->id = static_cast<int16_t>(lastId_ + 1);
        ++lastId_;
    }
    Add(def);
}

bool VProjectionDefManager::Save(const char* path) const {
    PROJ_ASSERT(path != nullptr, "projdef");
    VProjectionDefFileManager file(path, ProjFileMode::Create);
    return Write(file) && file.Commit();
}

bool VProjectionDefManager::Write(VProjectionDefFileManager& file) const {
    if (!file.IsValid()) return false;
    file.SeekPastHeader();
    for (const auto& d : items_) d->Write(file.Stream());
    // If 9 was the last id given out but 7 is now the last record, a marker with id 9 makes the
    // next load go on from 10. The marker needs a name, because the loading constructor skips
    // unnamed records before it notes their id.
    if (!items_.empty() && items_.back()->id < lastId_) {
        VProjectionDef marker;
        marker.id = lastId_;
        marker.type = 1;
        binrec::setField(marker.name, "Deleted");
        binrec::setField(marker.description, "Deleted");
        marker.datumId = 1;
        marker.flags = kProjDefDeleted;
        marker.unitFactor = 1.0;
        marker.Write(file.Stream());
    }
    return file.Good();
}

// With no path there is no file to update, and that counts as success.
bool VProjectionDefManager::SaveToOwnFile() const { return path_.empty() ? true : Save(path_.c_str()); }
