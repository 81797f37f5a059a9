#pragma once
// Help for the import dialogs: the survey program's help file when it is
// installed beside this program, else this program's own.

namespace owl {
class TWindow;
}

void vShowSiteImportHelp(owl::TWindow* owner);
