/*
 * Reads and writes ellipsoid records of fixed size and looks them up by position. A code is used
 * directly as the record's index, both in the file and in the manager's list, so the order of
 * records must not change and none may be skipped. The code stored inside a record plays no part
 * in a lookup.
 */
#include "indep/project/ellips.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "indep/project/binrec.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "classlib/base/bytefield.h"

bool VEllipsoid::IsSameShape(const VEllipsoid& other) const {
    return std::fabs(a - other.a) <= 1e-7 && std::fabs(b - other.b) <= 1e-7;
}

bool VEllipsoid::Read(std::istream& in) {
    unsigned char r[kEllipsoidRecordSize];
    // A failed read leaves the ellipsoid unchanged.
    if (!readRecordImage(in, r, sizeof r)) return false;
    code = bytefield::GetLE<int16_t>(r);
    binrec::setField(name, binrec::getText(r + 2, 20).c_str());
    binrec::setField(description, binrec::getText(r + 22, 60).c_str());
    a = bytefield::GetLE<double>(r + 82);
    b = bytefield::GetLE<double>(r + 90);
    PROJ_ASSERT(bytefield::GetLE<int32_t>(r + 98) == 0, "ellips");
    return true;
}

void VEllipsoid::Write(std::ostream& out) const {
    // The bytes from 98 on stay zero; Read asserts that the first four of them are.
    unsigned char r[kEllipsoidRecordSize] = {};
    bytefield::PutLE<int16_t>(r, code);
    binrec::putText(r + 2, 20, name);
    binrec::putText(r + 22, 60, description);
    bytefield::PutLE<double>(r + 82, a);
    bytefield::PutLE<double>(r + 90, b);
    out.write(reinterpret_cast<const char*>(r), sizeof r);
}

bool VEllipsoidFileManager::ReadByCode(int16_t code, VEllipsoid* out) {
    PROJ_ASSERT(out != nullptr, "ellips");
    // An earlier read that hit the end of the file leaves error flags that would make the seek
    // fail.
    Stream().clear();
    if (!SeekPastHeader()) return false;
    // Code 3 lies 3 * 120 = 360 bytes behind the header.
    Stream().seekg(static_cast<std::streamoff>(kEllipsoidRecordSize) * static_cast<uint16_t>(code),
                   std::ios::cur);
    return out->Read(Stream());
}

VEllipsoidManager::VEllipsoidManager(const char* path)
    : VEllipsoidManager(*openRecordFile<VEllipsoidFileManager>(path)) {}

VEllipsoidManager::VEllipsoidManager(VEllipsoidFileManager& file) {
    if (!file.IsValid()) throw VXInvalidFile(file.Path(), "an ellipsoid file");
    file.Stream().clear();
    while (file.Stream().good()) {
        auto e = std::make_unique<VEllipsoid>();
        if (!e->Read(file.Stream())) break;
        // Every record is kept, even one without a name, because dropping one would shift the
        // codes after it.
        items_.push_back(std::move(e));
    }
}

int VEllipsoidManager::IndexOfCode(int16_t code) const {
    // A negative code turns into 32768 or more, so it is refused unless the list is that long.
    const auto c = static_cast<uint16_t>(code);
    return c < items_.size() ? c : -1;
}

bool VEllipsoidManager::GetByCode(int16_t code, VEllipsoid* out) const {
    PROJ_ASSERT(out != nullptr, "ellips");
    const int i = IndexOfCode(code);
    if (i < 0) return false;
    *out = *items_[static_cast<std::size_t>(i)];
    return true;
}
