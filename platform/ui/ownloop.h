#pragma once
// A modal loop of the caller's own: handles the platform's events until a
// condition holds. Loops nest; each ends on its own condition, whatever
// order the conditions come true in, once the loops inside it have ended.

#include <functional>

#include "platform/ui/defs.h"

namespace owl {

void RunLoopUntil(const std::function<bool()>& done);

// The nearest top-level window of `window` (itself when it is one); null for null.
HWND TopLevelOf(HWND window);

}  // namespace owl
