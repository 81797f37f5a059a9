/*
 * Holds a directory's children in one vector of counted references, next to a stack of cursors
 * that are plain indexes into it. BeginEnum pushes a cursor, Next advances the innermost one and
 * EndEnum pops it, so enumerations can nest. Changes to the vector adjust the cursors along with
 * it. The free functions at the end use the directory's own enumeration and close it again once
 * BeginEnum has succeeded.
 */
#include "nerabell/objects/childlist.h"

#include "nerabell/core/widestring.h"

namespace nerabell {

namespace {

bool Same(ISystemInfo* a, ISystemInfo* b) { return com::SameObject(a, b); }

}  // namespace

bool SameName(LPCOLESTR a, LPCOLESTR b) { return WStrICmp(a, b) == 0; }

void ChildList::Add(ISystemInfo* child) {
    if (!child || Contains(child))
        return;
    items_.push_back(com::Ptr<ISystemInfo>::Share(child));
}

void ChildList::AddFirst(com::Ptr<ISystemInfo> child) {
    items_.insert(items_.begin(), std::move(child));
    // The next child of a cursor at 2 now sits at 3, so the cursors move along; running
    // enumerations do not see the new first child.
    for (size_t& c : cursors_)
        ++c;
}

bool ChildList::Contains(ISystemInfo* child) const {
    for (const auto& item : items_)
        if (Same(item.Get(), child))
            return true;
    return false;
}

bool ChildList::Remove(ISystemInfo* child) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!Same(items_[i].Get(), child))
            continue;
        com::Ptr<ISystemInfo> gone = std::move(items_[i]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        // Removing index 1 turns a cursor of 3 into 2, still on the same next child. A cursor
        // equal to i stays, because the following child has moved into that slot.
        for (size_t& c : cursors_)
            if (c > i)
                --c;
        return true;  // `gone` releases after the list is consistent
    }
    return false;
}

void ChildList::Replace(std::vector<com::Ptr<ISystemInfo>> children) {
    // The old children are released on return, when the new list and the reset cursors are already
    // in place.
    std::vector<com::Ptr<ISystemInfo>> old = std::move(items_);
    items_ = std::move(children);
    for (size_t& c : cursors_)
        c = 0;
}

void ChildList::Clear() {
    std::vector<com::Ptr<ISystemInfo>> old = std::move(items_);
    items_.clear();
    cursors_.clear();
}

void ChildList::BeginEnum() { cursors_.push_back(0); }

HRESULT ChildList::Next(ISystemInfo** child) {
    if (!child)
        return E_INVALIDARG;
    *child = nullptr;
    if (cursors_.empty() || cursors_.back() >= items_.size())
        return E_FAIL;
    *child = items_[cursors_.back()++].Get();
    (*child)->AddRef();
    return S_OK;
}

bool ChildList::EndEnum() {
    if (cursors_.empty())
        return false;
    cursors_.pop_back();
    return true;
}

}  // namespace nerabell

namespace nerabell {

com::Ptr<ISystemInfo> FindByName(IDirectoryInfo& directory, LPCOLESTR name) {
    com::Ptr<ISystemInfo> found;
    if (FAILED(directory.BeginEnum()))
        return found;
    ISystemInfo* next = nullptr;
    // Adopt takes over the reference that came with the child, so a candidate that does not match
    // is released at the end of its pass.
    while (!found && SUCCEEDED(directory.Next(&next))) {
        com::Ptr<ISystemInfo> candidate = com::Ptr<ISystemInfo>::Adopt(next);
        com::Bstr candidateName;
        if (SUCCEEDED(candidate->GetName(candidateName.Out())) && SameName(candidateName.Get(), name))
            found = std::move(candidate);
    }
    directory.EndEnum();
    return found;
}

std::vector<com::Ptr<ISystemInfo>> AllChildren(IDirectoryInfo& directory) {
    std::vector<com::Ptr<ISystemInfo>> all;
    if (FAILED(directory.BeginEnum()))
        return all;
    ISystemInfo* next = nullptr;
    while (SUCCEEDED(directory.Next(&next)))
        all.push_back(com::Ptr<ISystemInfo>::Adopt(next));
    directory.EndEnum();
    return all;
}

HRESULT DeleteEveryChild(IDirectoryInfo& directory) {
    std::vector<com::Ptr<ISystemInfo>> all = AllChildren(directory);
    std::vector<ISystemInfo*> array;
    for (const auto& p : all)
        array.push_back(p.Get());
    // An empty vector may give a null data pointer, so a count of 0 is passed with the address of
    // a null entry instead.
    ISystemInfo* none = nullptr;
    return directory.DeleteChildren(array.empty() ? &none : array.data(), static_cast<int32_t>(array.size()));
}

}  // namespace nerabell
