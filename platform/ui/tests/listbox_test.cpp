#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

class ListBoxTest : public uitest::GuiTest {};

TDialogRes ListDialog() {
    TDialogRes res;
    res.Caption = "Templates";
    res.Cx = 200;
    res.Cy = 120;
    res.Controls = {{TControlKind::ListBox, 101, "", 4, 4, 190, 110}};
    return res;
}

// Items with tab-separated fields stand in columns (a proportional font put
// the descriptions wherever the names ended); the items read back as given.
TEST_F(ListBoxTest, TabbedItemsStandInColumns) {
    TDialog dialog(nullptr, ListDialog());
    auto* list = new TListBox(&dialog, 101);
    ASSERT_TRUE(dialog.Create());
    const std::vector<std::string> items = {"UTM\tUniversal Transverse Mercator", "Lambert Conic\tTwo parallels",
                                            "Mercator\tCylindrical", "Plain item"};
    for (const std::string& item : items)
        list->AddString(item);
    auto* box = dynamic_cast<wxListBox*>(list->GetHandle());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetFont().IsFixedWidth());
    // Each description starts in the same character column, two past the widest name.
    for (int i = 0; i < 3; ++i) {
        const std::string shown = box->GetString(static_cast<unsigned>(i)).utf8_string();
        EXPECT_EQ(shown.find_first_not_of(' ', shown.find("  ")), std::string("Lambert Conic").size() + 2) << shown;
    }
    EXPECT_EQ(box->GetString(3).utf8_string(), "Plain item");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetString(i), items[static_cast<size_t>(i)]);
    EXPECT_EQ(list->FindExactString("mercator\tcylindrical"), 2);
    list->DeleteString(0);
    EXPECT_EQ(list->GetString(0), items[1]);
    list->ClearList();
    EXPECT_EQ(list->GetCount(), 0);
    dialog.Destroy(IDCANCEL);
}

}  // namespace
