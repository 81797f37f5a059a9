/*
 * Compares identity through IUnknown, because two interfaces of one object may have different
 * addresses.
 */
#include "platform/com/ptr.h"

namespace com {

bool SameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return a == b;
    Ptr<IUnknown> ua = Ptr<IUnknown>::Share(a).Query<IUnknown>(IID_IUnknown);
    Ptr<IUnknown> ub = Ptr<IUnknown>::Share(b).Query<IUnknown>(IID_IUnknown);
    // Two failed queries would both give null, so ua must be set as well.
    return ua && ua.Get() == ub.Get();
}

}  // namespace com
