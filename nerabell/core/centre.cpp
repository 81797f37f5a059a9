/*
 * Centres one rectangle over another within a screen: width 200 over a reference from 100 to 500
 * starts at 200.
 */
#include "nerabell/core/centre.h"

namespace nerabell {

void CentreRect(Rect& rect, const Rect& reference, int32_t screenWidth, int32_t screenHeight)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    int32_t left = reference.left + (reference.right - reference.left - width) / 2;
    int32_t top = reference.top + (reference.bottom - reference.top - height) / 2;
    if (left + width > screenWidth)
        left = screenWidth - width;
    if (top + height > screenHeight)
        top = screenHeight - height;
    // Tested last, so an oversized window keeps its top left corner visible: width 1000 on 800
    // gives -200, then 0.
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    rect = {left, top, left + width, top + height};
}

}  // namespace nerabell
