#pragma once
// Help for the site dialogs: the program's help file in its second window.

namespace owl {
class TWindow;
}

void vShowSiteHelp(owl::TWindow* owner, unsigned long context);
