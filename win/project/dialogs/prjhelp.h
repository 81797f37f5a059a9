#pragma once
// Help for the projection dialogs: the program's help file in its second
// window; the local-grid dialogs prefer their own help file when installed.

namespace owl {
class TWindow;
}

void vShowProjectionHelp(owl::TWindow* owner, unsigned long context);
void vShowLocalGridHelp(owl::TWindow* owner);
