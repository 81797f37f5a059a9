#pragma once
// What a user does in the Point Import dialog, for the window tests of the
// dialogs that open it.

#include <string>

#include <gtest/gtest.h>

#include "platform/ui/testing/guitest.h"
#include "win/siteimp/dialogs/siteimpdlg.h"

namespace importsteps {

// Chooses the source type, waits for the file in the tree and clicks it.
inline void Choose(VSiteImportDlg& d, const std::string& type, const std::string& file) {
    const int index = d.TypeList()->FindExactString(type);
    ASSERT_GE(index, 0) << type;
    d.TypeList()->SetSelIndex(index);
    owl::NotifyParent(d.TypeList()->GetHandle(), owl::CBN_SELCHANGE);
    VSftTreeSiteImportPath& tree = *d.PathTree();
    int at = -1;
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return (at = tree.FindColumnString(file, 0, 0)) >= 0; }, file + " listed"));
    tree.ClickItem(at);
}

}  // namespace importsteps
