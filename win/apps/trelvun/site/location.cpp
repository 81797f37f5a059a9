/*
 * Holds named points and reads them one by one out of a table. The table's own record position is
 * the state of a walk: Rewind goes to the top, and Qualify moves on to the next record that passes
 * the deleted and selected tests. Next turns that record into a location, steps past it and
 * qualifies again, so IsValid need only ask whether the end was reached.
 */
#include "win/apps/trelvun/site/location.h"

#include <cstring>

#include "indep/convert/anglcnvt.h"
#include "indep/except/vxbase.h"
#include "platform/dbase/dbase.h"

VLocation::VLocation(uint16_t capacity) : capacity_(capacity) { vAssert(capacity != 0); }

VLocation::VLocation(const VSiteLocation& other)
    : name_(other.GetName()), capacity_(other.GetCapacity()), attribute_(other.GetAttribute()),
      coordinate_(other.GetCoordinate()) {}

VLocation::VLocation(const VLocation& other)
    : name_(other.name_), capacity_(other.capacity_), attribute_(other.attribute_), coordinate_(other.coordinate_) {}

VLocation& VLocation::operator=(const VLocation& other) {
    // SetName clears the name before it reads its argument, so assigning an object to itself would
    // lose the name.
    if (this == &other) return *this;
    capacity_ = other.capacity_;
    attribute_ = other.attribute_;
    coordinate_ = other.coordinate_;
    // Runs after the capacity is copied: going from capacity 8 to 16, a name of 12 letters arrives
    // whole.
    SetName(other.name_.c_str());
    return *this;
}

// Null gives an empty name. Blanks are trimmed down to one character at the least, so "AB  "
// becomes "AB" but a name of blanks keeps one.
void VLocation::SetName(const char* text) {
    name_.clear();
    if (!text) return;
    name_.assign(text, strnlen(text, capacity_));
    while (name_.size() > 1 && name_.back() == ' ') name_.pop_back();
}

VSite& VSite::operator=(const VSite& other) {
    if (this == &other) return *this;
    selected_ = other.selected_;
    obstructions_ = other.obstructions_;
    VLocation::operator=(other);
    return *this;
}

VLocationIterator::VLocationIterator(uint16_t capacity, Data4& table, bool skipDeleted)
    : capacity_(capacity), table_(table), skipDeleted_(skipDeleted) {
    vAssert(table.IsValid());
    for (int i = 0; i < table.NumFields(); ++i)
        if (table.FieldDescAt(i).name == "SELECTED") hasSelected_ = true;
    Rewind();
}

void VLocationIterator::Rewind() {
    table_.Context().SetErrorCode(0);
    table_.Top();
    Qualify();
}

// Returns whether any record passes. In a table without a SELECTED field the filter has no effect.
bool VLocationIterator::SetSelectedOnly(bool on) {
    selectedOnly_ = on;
    Rewind();
    return IsValid();
}

bool VLocationIterator::IsValid() {
    table_.Context().SetErrorCode(0);
    return !table_.Eof();
}

void VLocationIterator::Qualify() {
    while (!table_.Eof()) {
        while (skipDeleted_ && !table_.Eof() && table_.Deleted()) table_.Skip();
        // The loop above may have run off the end, where there is no record to read a flag from.
        if (table_.Eof()) return;
        if (!selectedOnly_ || !hasSelected_) return;
        if (Field4(table_, "SELECTED").True()) return;
        table_.Skip();
    }
}

// At the end of the table this returns a location without a name. The table holds degrees and the
// location radians, so a LAT of 45.5 becomes about 0.794.
VSiteLocation VLocationIterator::Next() {
    VSiteLocation out(capacity_);
    if (!IsValid()) return out;
    table_.Context().SetErrorCode(0);
    double lat = 0, lon = 0;
    vDegToRad(Field4(table_, "LAT").Double(), &lat);
    vDegToRad(Field4(table_, "LON").Double(), &lon);
    out.SetCoordinate(VCoordinate(lon, lat, Field4(table_, "HGT").Double()));
    out.SetName(Field4(table_, "NAME").Str().c_str());
    if (hasSelected_) out.SetSelected(Field4(table_, "SELECTED").True());
    table_.Skip();
    Qualify();
    return out;
}
