/*
 * Keeps the control points of local-grid definitions in memory and in one binary file per
 * definition. A file manager reads its points with Load or receives them through LoadPoints, and
 * Save then writes the file or, when no points are left, removes it. Edits touch only memory and
 * the modified flag until Save or Write runs. The list manager holds one file manager per
 * definition id and saves them together.
 */
#include "indep/project/localgrd/lgrdfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "indep/project/binrec.h"
#include "indep/project/projassert.h"
#include "classlib/base/bytefield.h"
#include "indep/header/header.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/atomicfile.h"

namespace {

constexpr unsigned char kGridFileType = 30;
constexpr std::size_t kLocalHeaderSize = 32;
constexpr std::size_t kPointRecordSize = 64;

// Bytes 0 to 31 hold four doubles, 32 and 33 the two status bytes, and 36 to 63 the name; clearing
// the record first makes the gap at 34 zero. Heights are not stored.
void encodePoint(const VLocalGridCoord& p, unsigned char (&r)[kPointRecordSize]) {
    std::memset(r, 0, sizeof r);
    bytefield::PutLE<double>(r, p.GetGeographic().x);
    bytefield::PutLE<double>(r + 8, p.GetGeographic().y);
    bytefield::PutLE<double>(r + 16, p.GetLocal().x);
    bytefield::PutLE<double>(r + 24, p.GetLocal().y);
    r[32] = p.GetStatus(kLgSlotGeographic);
    r[33] = p.GetStatus(kLgSlotLocal);
    binrec::putText(r + 36, 28, p.GetName());
}

VLocalGridCoord decodePoint(const unsigned char (&r)[kPointRecordSize]) {
    VLocalGridCoord p;
    p.SetName(binrec::getText(r + 36, 28).c_str());
    p.SetSlot2(VCoordinate(bytefield::GetLE<double>(r), bytefield::GetLE<double>(r + 8), 0.0));
    p.SetComponent(kLgSlotLocal, bytefield::GetLE<double>(r + 16), kLgX);
    p.SetComponent(kLgSlotLocal, bytefield::GetLE<double>(r + 24), kLgY);
    // The statuses are set after the coordinates, so the stored bytes decide and not anything the
    // setters leave behind. Slots that are not in the file end with status 0.
    for (int slot = 0; slot < 5; ++slot) p.SetStatus(slot, 0);
    p.SetStatus(kLgSlotGeographic, r[32]);
    p.SetStatus(kLgSlotLocal, r[33]);
    return p;
}

bool isFinite(const VCoordinate& c) { return std::isfinite(c.x) && std::isfinite(c.y); }

}  // namespace

// The id is printed as unsigned, so negative ids get valid names too: 1 gives LGR00001.GRD and -1
// gives LGR65535.GRD.
std::string VLocalGridFileMgr::FileName(int16_t id) {
    char name[16];
    std::snprintf(name, sizeof name, "LGR%05u.GRD", static_cast<unsigned>(static_cast<uint16_t>(id)));
    return name;
}

// A new manager counts as loaded, so Load never picks up a file left under the same id; its
// parameters count as missing until SetParams.
VLocalGridFileMgr::VLocalGridFileMgr(const VProjectionDef& definition, bool isNew, const std::string& systemFolder)
    : definition_(std::make_unique<VProjectionDef>(definition)),
      folder_(systemFolder),
      loaded_(isNew),
      parametersSet_(!isNew) {
    definitionId_ = definition.id;
    path_ = PathOf(definitionId_);
}

std::string VLocalGridFileMgr::PathOf(int16_t id) const {
    if (!folder_.empty()) return (std::filesystem::path(folder_) / FileName(id)).string();
    std::string path;
    return VSingletonServerT<VDirectoryServer>()->MakeSystemFilePath(FileName(id).c_str(), path);
}

// Changes the id and the path only: the file on disk is not moved and the id inside the definition
// stays.
void VLocalGridFileMgr::SetDefinitionId(int16_t id) {
    if (id == definitionId_) return;
    definitionId_ = id;
    path_ = PathOf(definitionId_);
}

void VLocalGridFileMgr::AssignDefinition(const VProjectionDef& definition) { *definition_ = definition; }

// Reads the file once; later calls return true at once. On failure no points remain and loaded_
// stays false, so a later call tries again.
bool VLocalGridFileMgr::Load() {
    if (loaded_) return true;
    points_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    VFileHeader header;
    in >> header;
    unsigned char major = 0, minor = 0;
    header.GetRevision(major, minor);
    if (!in || !header.IsValid(kGridFileType) || major != 2 || minor < 1) return false;
    unsigned char local[kLocalHeaderSize];
    in.read(reinterpret_cast<char*>(local), sizeof local);
    if (!in) return false;
    const int32_t id = bytefield::GetLE<int32_t>(local);
    const int32_t headerSize = bytefield::GetLE<int32_t>(local + 4);
    const int32_t recordSize = bytefield::GetLE<int32_t>(local + 8);
    const int32_t count = bytefield::GetLE<int32_t>(local + 12);
    // The id was written as unsigned 16 bits, hence the range; 0 is refused. Byte 27 is the last
    // one of the 12-byte name field and must be its terminating zero.
    if (id < 1 || id > 65535 || headerSize != 32 || count < 0 || recordSize < 0 || local[27] != 0) return false;
    unsigned char record[kPointRecordSize];
    // Reads whole records up to the end of the file, so the end and not the count in the header
    // sets the number of points. A shorter rest is dropped.
    while (in.read(reinterpret_cast<char*>(record), sizeof record)) {
        auto point = std::make_unique<VLocalGridCoord>(decodePoint(record));
        // A point that is no number would make the whole fit NaN: the file is damaged.
        if (!isFinite(point->GetGeographic()) || !isFinite(point->GetLocal())) {
            points_.clear();
            return false;
        }
        points_.push_back(std::move(point));
    }
    loaded_ = true;
    return true;
}

// Writes whatever is in memory, even with no points. The file is composed in a string first, and
// modified_ is cleared only once it has been saved.
bool VLocalGridFileMgr::Write() {
    std::ostringstream out;
    out << VFileHeader(kGridFileType);
    unsigned char local[kLocalHeaderSize] = {};
    bytefield::PutLE<int32_t>(local, static_cast<uint16_t>(definitionId_));
    bytefield::PutLE<int32_t>(local + 4, 32);
    bytefield::PutLE<int32_t>(local + 8, 64);
    bytefield::PutLE<int32_t>(local + 12, static_cast<int32_t>(points_.size()));
    binrec::putText(local + 16, 12, definition_ ? definition_->name : "");
    out.write(reinterpret_cast<const char*>(local), sizeof local);
    for (const auto& p : points_) {
        unsigned char record[kPointRecordSize];
        encodePoint(*p, record);
        out.write(reinterpret_cast<const char*>(record), sizeof record);
    }
    // Replaced atomically: a failed write never costs the points already on file.
    if (!out.good() || !os::SaveFileAtomically(path_, out.str())) return false;
    modified_ = false;
    return true;
}

bool VLocalGridFileMgr::Save() {
    if (!modified_) return true;
    if (points_.empty()) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        // A file that was never written is as good as removed.
        if (ec && ec != std::errc::no_such_file_or_directory) return false;
        modified_ = false;
        return true;
    }
    return Write();
}

// Also drops the points, so the next Save removes the file unless LoadPoints supplies new ones.
void VLocalGridFileMgr::MarkModified() {
    points_.clear();
    modified_ = true;
}

// Replaces the points by copies; a null iterator leaves none. The old points go first, so an
// iterator over this same manager would find nothing to copy.
void VLocalGridFileMgr::LoadPoints(VLocalGridIterAbstract* points) {
    loaded_ = true;
    modified_ = true;
    points_.clear();
    if (!points) return;
    points->Restart();
    while (*points) points_.push_back(std::make_unique<VLocalGridCoord>((*points)++));
}

bool VLocalGridFileMgr::GetParams(VLocalGridParams* params) const {
    PROJ_ASSERT(definition_ && params, "lgrdfile");
    const VProjectionDef& d = *definition_;
    params->SetShifts(d.params[1], d.params[2], d.params[3]);
    params->SetRotation(d.params[4]);
    // The definition stores the reciprocal of the scale: a unitFactor of 0.5 gives scale 2. Zero
    // is read as scale 1 to avoid the division.
    params->SetScale(d.unitFactor == 0.0 ? 1.0 : 1.0 / d.unitFactor);
    return true;
}

// Puts the parameters where GetParams reads them: shifts in params 1 to 3, rotation in 4, scale as
// its reciprocal. The modified flag is not set, as the point file holds none of them.
void VLocalGridFileMgr::SetParams(const VLocalGridParams& params) {
    PROJ_ASSERT(definition_ != nullptr, "lgrdfile");
    VProjectionDef& d = *definition_;
    double rotation = 0.0, scale = 1.0;
    PROJ_ASSERT(params.GetShifts(&d.params[1], &d.params[2], &d.params[3]), "lgrdfile");
    params.GetRotation(&rotation);
    params.GetScale(&scale);
    d.params[4] = rotation;
    d.unitFactor = 1.0 / scale;
    parametersSet_ = true;
}

// A failed load is not reported here; the iterator then simply has no points.
VLocalGridIterFile::VLocalGridIterFile(VLocalGridFileMgr& manager) : manager_(manager) { manager_.Load(); }

const VLocalGridCoord& VLocalGridIterFile::operator++(int) { return manager_.GetPoint(index_++); }

VLocalGridIterFile::operator int() const { return index_ < manager_.GetPointCount() ? 1 : 0; }

// A manager already held for the id keeps its points and takes over the given definition; isNew
// matters only when one is created. The list owns the result, and the pointer stays valid as the
// list grows.
VLocalGridFileMgr* VLocalGridProjMgr::GetOrCreate(const VProjectionDef& definition, bool isNew) {
    for (auto& m : managers_) {
        if (m->GetDefinitionId() != definition.id) continue;
        PROJ_ASSERT(m->GetProjectionDef() != nullptr, "lgrdfile");
        m->AssignDefinition(definition);
        return m.get();
    }
    managers_.push_back(std::make_unique<VLocalGridFileMgr>(definition, isNew, folder_));
    return managers_.back().get();
}

void VLocalGridProjMgr::MarkModified(const VProjectionDef& definition) { GetOrCreate(definition, false)->MarkModified(); }

bool VLocalGridProjMgr::SaveAll() {
    bool all = true;
    // Save stands before the && so that it runs for every manager, even after one has failed.
    for (auto& m : managers_) all = m->Save() && all;
    return all;
}

// Counts what SaveAll would do now: modified managers with points are writes, those without are
// removals. Each output may be null.
void VLocalGridProjMgr::CountFiles(int* toWrite, int* toRemove,
                                   std::vector<VLocalGridProjMgrErrorInfoStruct>* list) const {
    int write = 0, remove = 0;
    for (const auto& m : managers_) {
        if (!m->IsModified()) continue;
        const bool hasPoints = !m->IsEmpty();
        (hasPoints ? write : remove) += 1;
        if (list)
            list->push_back({m->GetProjectionDef() ? m->GetProjectionDef()->name : "", m->GetPath(), hasPoints});
    }
    if (toWrite) *toWrite = write;
    if (toRemove) *toRemove = remove;
}

void VLocalGridProjMgr::UpdateBaseDefinition(const VProjectionDef& changed) {
    for (auto& m : managers_) {
        VProjectionDef* d = m->GetProjectionDef();
        if (!d || d->type != kProjTypeLocalGrid || d->GetBaseDefinitionId() != changed.id) continue;
        // The grid has to follow its base to the new datum even when the base attached to it
        // already equals the changed one.
        d->datumId = changed.datumId;
        const VProjectionDef* base = d->GetBaseDefinition();
        // Each grid gets its own copy of the base, handed over with the true flag.
        if (!base || !(*base == changed)) d->AttachBaseDefinition(new VProjectionDef(changed), true);
    }
}
