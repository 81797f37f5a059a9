#pragma once
// The children of a directory object and its nesting enumeration cursors,
// as every directory of the library keeps them: one reference held on each
// child, identity by the IUnknown answer, cursors that stay valid while
// children are added and removed.

#include <cstddef>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "platform/com/ptr.h"

namespace nerabell {

// Names compare with only A-Z folded to a-z; null counts as empty.
bool SameName(LPCOLESTR a, LPCOLESTR b);

class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    // Appends with a reference of its own unless the same object is there.
    void Add(ISystemInfo* child);
    // Puts `child` first (taking over the reference the Ptr holds).
    void AddFirst(com::Ptr<ISystemInfo> child);
    // Removes the same object and releases it; false when it was not there.
    bool Remove(ISystemInfo* child);
    bool Contains(ISystemInfo* child) const;
    // Replaces every child (the old ones are released).
    void Replace(std::vector<com::Ptr<ISystemInfo>> children);
    // Releases every child and forgets every cursor.
    void Clear();

    void BeginEnum();
    // E_INVALIDARG for null; E_FAIL without a cursor or at its end.
    HRESULT Next(ISystemInfo** child);
    // False without a cursor.
    bool EndEnum();
    bool HasCursor() const { return !cursors_.empty(); }

    size_t Size() const { return items_.size(); }
    ISystemInfo* At(size_t i) const { return items_[i].Get(); }

private:
    std::vector<com::Ptr<ISystemInfo>> items_;
    std::vector<size_t> cursors_;  // innermost last: the index of the next child
};

}  // namespace nerabell

namespace nerabell {

// The rules every directory object shares, through the directory's own
// (virtual) enumeration, so that a model that lists its instrument on
// BeginEnum is asked the same way.

// The first child named `name` (SameName), or an empty Ptr.
com::Ptr<ISystemInfo> FindByName(IDirectoryInfo& directory, LPCOLESTR name);
// Every child, referenced.
std::vector<com::Ptr<ISystemInfo>> AllChildren(IDirectoryInfo& directory);
// DeleteAll: DeleteChildren with every child.
HRESULT DeleteEveryChild(IDirectoryInfo& directory);

}  // namespace nerabell
