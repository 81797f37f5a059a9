/*
 * Converts projection types to and from 100-byte records and loads a file of them into memory,
 * where lookup by type number scans the list.
 */
#include "indep/project/projtype.h"

#include <istream>
#include <ostream>

#include "indep/project/binrec.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "classlib/base/bytefield.h"

bool VProjectionType::Read(std::istream& in) {
    unsigned char r[kProjectionTypeRecordSize];
    if (!readRecordImage(in, r, sizeof r)) return false;
    type = bytefield::GetLE<int16_t>(r);
    binrec::setField(name, binrec::getText(r + 2, 12).c_str());
    binrec::setField(description, binrec::getText(r + 14, 60).c_str());
    // Type, name and description fill bytes 0 to 73 (2 + 12 + 60); the next four must be zero, as
    // Write leaves them.
    PROJ_ASSERT(bytefield::GetLE<int32_t>(r + 74) == 0, "projtype");
    return true;
}

void VProjectionType::Write(std::ostream& out) const {
    unsigned char r[kProjectionTypeRecordSize] = {};
    bytefield::PutLE<int16_t>(r, type);
    binrec::putText(r + 2, 12, name);
    binrec::putText(r + 14, 60, description);
    out.write(reinterpret_cast<const char*>(r), sizeof r);
}

// The temporary file manager lives until the delegated constructor returns, long enough for its
// read loop.
VProjectionTypeManager::VProjectionTypeManager(const char* path)
    : VProjectionTypeManager(*openRecordFile<VProjectionTypeFileManager>(path)) {}

VProjectionTypeManager::VProjectionTypeManager(VProjectionTypeFileManager& file) {
    if (!file.IsValid()) throw VXInvalidFile(file.Path(), "a projection types file");
    while (file.Stream().good()) {
        auto t = std::make_unique<VProjectionType>();
        // A partial last record fails Read and is dropped without an error.
        if (!t->Read(file.Stream())) break;
        items_.push_back(std::move(t));
    }
}

bool VProjectionTypeManager::GetByType(int16_t type, VProjectionType* out) const {
    PROJ_ASSERT(out != nullptr, "projtype");
    // With duplicate types the first record wins; without a match *out keeps its contents.
    for (const auto& t : items_)
        if (t->type == type) {
            *out = *t;
            return true;
        }
    return false;
}
