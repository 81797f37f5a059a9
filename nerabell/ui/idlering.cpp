/*
 * Shares idle time among a pane's objects, one call at a time, by walking a cursor round a vector
 * whose first node marks the end of a round. Adding and removing objects adjusts the cursor with
 * the vector.
 */
#include "nerabell/ui/idlering.h"

#include <utility>

namespace nerabell {

void IdleRing::Register(IUnknown* object)
{
    auto idle = com::QueryOf<IIdle>(object, IID_IIdle);
    if (!idle)
        return;
    // Removed first, so that an object is never in the ring twice.
    Unregister(object);
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, std::move(idle));
}

void IdleRing::Unregister(IUnknown* object)
{
    if (!com::QueryOf<IIdle>(object, IID_IIdle))
        return;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        if (!com::SameObject(nodes_[i].Get(), object))
            continue;
        nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
        if (cursor_ == i)
            cursor_ = i % nodes_.size();
        else if (cursor_ > i)
            --cursor_;
        return;
    }
}

void IdleRing::Clear()
{
    // The head stays, so the modulus in Idle is never zero.
    nodes_.resize(1);
    cursor_ = 0;
    worked_ = false;
}

bool IdleRing::Idle()
{
    cursor_ = (cursor_ + 1) % nodes_.size();
    if (cursor_ == 0)
        return std::exchange(worked_, false);
    // The call may change the ring (an object that leaves the pane).
    com::Ptr<IIdle> object = nodes_[cursor_];
    if (object->OnIdle() == S_OK)
        worked_ = true;
    return true;
}

}  // namespace nerabell
