#pragma once
// The objects of a pane that work while the window is idle (`IIdle`): each
// idle call runs the next one in turn, so one slow object never holds the
// window. A head without an object closes each round.

#include <vector>

#include "nerabell/core/interfaces.h"
#include "platform/com/ptr.h"

namespace nerabell {

class IdleRing {
public:
    // Objects without `IIdle` are passed over; one registered again moves
    // to just after the cursor.
    void Register(IUnknown* object);
    void Unregister(IUnknown* object);
    void Clear();
    size_t Count() const { return nodes_.size() - 1; }

    // Moves the cursor on and runs that node's object. True while more idle
    // calls are wanted: until a round in which no object reported work done
    // (S_OK) has ended.
    bool Idle();

private:
    std::vector<com::Ptr<IIdle>> nodes_{1};  // nodes_[0]: the head
    size_t cursor_ = 0;
    bool worked_ = false;  // an object did work in the round under way
};

}  // namespace nerabell
