#pragma once
// The Download/Upload window's own pictures: a PC and an instrument with the
// copy arrows between them, large (icon 100, 32 x 32) and small (101, 16 x 16).

#include <wx/iconbndl.h>

namespace nerabell {

// Both sizes, for the window's title bar and the task list.
wxIconBundle TransferIcons();

}  // namespace nerabell
