#pragma once
// Where a window goes when it is centred over another.

#include <cstdint>

namespace nerabell {

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// Keeps the size of `rect` and centres it over `reference` (halves rounded
// toward zero); then moves it back inside a screen of the given size when it
// would end beyond it, and left and top below 0 become 0.
void CentreRect(Rect& rect, const Rect& reference, int32_t screenWidth, int32_t screenHeight);

}  // namespace nerabell
