#include "win/apps/trelvun/epoch/obstructions.h"

VSiteObstructions& VSiteObstructions::operator=(const VSiteObstructions& other) {
    if (this == &other) return *this;
    lists_.clear();
    Append(other);
    return *this;
}

void VSiteObstructions::Append(const VObstructionListAbstract& list) {
    if (list.GetCount() > 0) lists_.push_back(list.Clone());
}

void VSiteObstructions::Append(const VSiteObstructions& other) {
    for (const auto& list : other.lists_) lists_.push_back(list->Clone());
}

int VSiteObstructions::GetCount() const {
    int count = 0;
    for (const auto& list : lists_) count += list->GetCount();
    return count;
}

int VSiteObstructions::FindObstruction(int azimuth, int elevation) const {
    int offset = 0;
    for (const auto& list : lists_) {
        const int found = list->FindObstruction(azimuth, elevation);
        if (found >= 0) return offset + found;
        offset += list->GetCount();
    }
    return -1;
}

VSkyPolygon VSiteObstructions::GetPolygon(int index) const {
    for (const auto& list : lists_) {
        if (index < list->GetCount()) return list->GetPolygon(index);
        index -= list->GetCount();
    }
    return {};
}

bool VSiteObstructions::operator==(const VSiteObstructions& other) const {
    if (lists_.size() != other.lists_.size()) return false;
    for (size_t i = 0; i < lists_.size(); ++i)
        if (!lists_[i]->Equals(*other.lists_[i])) return false;
    return true;
}
