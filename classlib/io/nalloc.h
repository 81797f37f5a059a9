#pragma once
// Allocation for the readers: their objects are allocated without throwing,
// so that a failed allocation raises the reader's own error rather than
// std::bad_alloc, and an element handed to a list is freed, not leaked, when
// its link cannot be allocated.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "classlib/list/nclist.h"

namespace kestrova {

// Null when the memory cannot be had.
template <class T, class... Args>
std::unique_ptr<T> TryNew(Args&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// The new object; an Error built from `errorArgs` is thrown when it cannot
// be allocated.
template <class T, class Error, class... ErrorArgs>
std::unique_ptr<T> NewOrThrow(ErrorArgs... errorArgs)
{
    auto p = TryNew<T>();
    if (!p)
        throw Error(errorArgs...);
    return p;
}

// The list takes the element over. A null element or a link that cannot be
// allocated raises NCListError 2.
template <class T>
void AppendOwned(NCPTList<T>& list, std::type_identity_t<std::unique_ptr<T>> element, bool first = false)
{
    using Link = typename NCTList<T*>::Link;
    std::unique_ptr<Link> link;
    if (element)
        link = TryNew<Link>(element.get());
    if (first)
        list.InsertFirst(static_cast<NCLink*>(link.get()));
    else
        list.Append(static_cast<NCLink*>(link.get()));
    link.release();
    element.release();
}

template <class T>
void InsertFirstOwned(NCPTList<T>& list, std::type_identity_t<std::unique_ptr<T>> element)
{
    AppendOwned(list, std::move(element), true);
}

}  // namespace kestrova
