// The form facade: the three event rules of the form classes, the routing
// of a user's click to its handler, modal results and the key preview,
// option button choices, the text limit, control places and panels.

#include <gtest/gtest.h>
#include <wx/window.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "platform/ui/vcl/controls.h"
#include "platform/ui/vcl/listview.h"
#include "platform/ui/vcl/pages.h"

namespace {

class VclForm : public owl::uitest::GuiTest {};

class TestForm : public vcl::TForm {
public:
    TestForm()
        : vcl::TForm("Form", 300, 200), check(new vcl::TCheckBox(this, 10, "Check", 8, 8, 120, 20)),
          edit(new vcl::TEdit(this, 11, "", 8, 32, 120, 24)),
          combo(new vcl::TComboBox(this, 12, 8, 60, 120, 24, true)),
          list(new vcl::TListBox(this, 13, 140, 8, 120, 60)),
          group(new vcl::TRadioGroup(this, 20, "Group", 140, 80, 140, 90, {"A", "B", "C"})),
          button(new vcl::TButton(this, 14, "Go", 8, 150, 80, 26))
    {
        combo->AddItem("one");
        combo->AddItem("two");
    }
    bool FormKeyDown(int key, vcl::TShiftState shift) override { return key == 'K' && shift == vcl::ssCtrl; }

    vcl::TCheckBox* check;
    vcl::TEdit* edit;
    vcl::TComboBox* combo;
    vcl::TListBox* list;
    vcl::TRadioGroup* group;
    vcl::TButton* button;
};

TEST_F(VclForm, ControlsKeepTheThreeEventRules)
{
    TestForm form;
    ASSERT_TRUE(form.Create());
    int checkClicks = 0, groupClicks = 0, editChanges = 0, comboChanges = 0, buttonClicks = 0;
    form.check->OnClick = [&] { ++checkClicks; };
    form.group->OnClick = [&] { ++groupClicks; };
    form.edit->OnChange = [&] { ++editChanges; };
    form.combo->OnChange = [&] { ++comboChanges; };
    form.button->OnClick = [&] { ++buttonClicks; };

    // 1. A check or radio state set from code fires the click only when it changes.
    form.check->SetChecked(true);
    form.check->SetChecked(true);
    form.check->SetChecked(false);
    EXPECT_EQ(checkClicks, 2);
    form.group->SetItemIndex(1);
    form.group->SetItemIndex(1);
    EXPECT_EQ(groupClicks, 1);
    EXPECT_EQ(form.group->ItemIndex(), 1);

    // 2. An edit's text set from code fires its change.
    form.edit->SetText("abc");
    form.combo->SetText("three");
    EXPECT_EQ(editChanges, 1);
    EXPECT_EQ(comboChanges, 1);
    EXPECT_EQ(form.edit->Text(), "abc");

    // 3. Selecting an item by index from code fires nothing.
    form.combo->SetItemIndex(1);
    form.list->AddItem("x");
    form.list->SetItemIndex(0);
    EXPECT_EQ(comboChanges, 1);
    EXPECT_EQ(form.combo->Text(), "two");

    // The user's click comes to the handler; a hidden button takes no click from code.
    form.PressButton(14);
    EXPECT_EQ(buttonClicks, 1);
    form.button->SetVisible(false);
    form.button->Click();
    EXPECT_EQ(buttonClicks, 1);
    form.Destroy();
}

TEST_F(VclForm, ModalResultAndKeyPreview)
{
    TestForm form;
    owl::PushModalStep([](owl::TWindow& w) {
        auto& f = dynamic_cast<TestForm&>(w);
        EXPECT_FALSE(f.PreviewKey('K', vcl::ssCtrl));  // no key preview
        f.KeyPreview = true;
        EXPECT_TRUE(f.PreviewKey('K', vcl::ssCtrl));
        EXPECT_FALSE(f.PreviewKey('K', vcl::ssShift));
        f.SetModalResult(vcl::mrOk);
    });
    EXPECT_EQ(form.ShowModal(), vcl::mrOk);
    EXPECT_EQ(form.ModalResult(), vcl::mrOk);
    owl::PushModalStep([](owl::TWindow& w) { dynamic_cast<vcl::TForm&>(w).SetModalResult(vcl::mrCancel); });
    EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
}

// Two option buttons form one choice; from code, a change fires the click
// (rule 1). A picture is painted by its form's handler, in its own place.
TEST_F(VclForm, OptionButtonsAndPicture)
{
    vcl::TForm form("Options", 240, 160);
    auto* first = new vcl::TRadioButton(&form, 30, "First", 8, 8, 120, 20);
    auto* second = new vcl::TRadioButton(&form, 31, "Second", 8, 32, 120, 20);
    auto* image = new vcl::TImage(&form, 32, 100, 60, 40, 30);
    int painted = 0;
    image->OnPaint = [&](owl::TDC& dc, const owl::TRect& client) {
        EXPECT_EQ(client, owl::TRect(0, 0, 40, 30));
        dc.FillRect(client, owl::TBrush(owl::TColor(200, 0, 0)));
        ++painted;
    };
    ASSERT_TRUE(form.Create());
    int firstClicks = 0, secondClicks = 0;
    first->OnClick = [&] { ++firstClicks; };
    second->OnClick = [&] { ++secondClicks; };
    second->SetChecked(true);
    second->SetChecked(true);
    EXPECT_EQ(secondClicks, 1);
    EXPECT_FALSE(first->Checked()) << "one choice";
    first->SetChecked(true);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_TRUE(first->Checked());
    EXPECT_FALSE(second->Checked());
    form.ShowWindow(owl::SW_SHOW);
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*image));
    EXPECT_GT(painted, 0);
    form.Destroy();
}

// Sheets show their controls only while active; hidden tabs leave the row
// and cannot be active; the user's choice of a tab fires OnChange, code's not.
TEST_F(VclForm, PageControlShowsTheActiveSheetsControls)
{
    vcl::TForm form("Pages", 320, 220);
    auto* pages = new vcl::TPageControl(&form, 40, 8, 8, 300, 200);
    vcl::TTabSheet* one = pages->AddSheet("One");
    vcl::TTabSheet* two = pages->AddSheet("Two");
    vcl::TTabSheet* three = pages->AddSheet("Three");
    auto* onOne = new vcl::TCheckBox(&form, 41, "On one", 20, 50, 120, 20);
    auto* onTwo = new vcl::TEdit(&form, 42, "on two", 20, 80, 120, 24);
    one->Add(onOne);
    two->Add(onTwo);
    ASSERT_TRUE(form.Create());
    form.ShowWindow(owl::SW_SHOW);
    int changes = 0;
    pages->OnChange = [&] { ++changes; };

    EXPECT_EQ(pages->ActivePage(), one);
    EXPECT_TRUE(onOne->Visible());
    EXPECT_FALSE(onTwo->Visible());
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*onOne));
    EXPECT_TRUE(owl::uitest::Screenshot(form, owl::uitest::ScreenshotPath("vcl-pages.png")));

    pages->SetActivePage(two);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(onOne->Visible());
    EXPECT_TRUE(onTwo->Visible());

    two->SetTabVisible(false);
    EXPECT_EQ(pages->TabCaptions(), (std::vector<std::string>{"One", "Three"}));
    EXPECT_EQ(pages->ActivePage(), one) << "the first visible sheet takes over";
    EXPECT_FALSE(onTwo->Visible());
    pages->SetActivePage(two);
    EXPECT_EQ(pages->ActivePage(), one);

    pages->SelectTab(1);
    EXPECT_EQ(pages->ActivePage(), three);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(onOne->Visible());

    // A control the form hides stays hidden when its sheet comes back, and
    // showing it on an inactive sheet does not put it over another sheet.
    one->ShowControl(onOne, false);
    pages->SetActivePage(one);
    EXPECT_FALSE(onOne->Visible());
    pages->SetActivePage(three);
    one->ShowControl(onOne, true);
    EXPECT_FALSE(onOne->Visible());
    pages->SetActivePage(one);
    EXPECT_TRUE(onOne->Visible());
    form.Destroy();
}

// A sorted list box orders its items ignoring case and keeps each item's
// tag, also through a change of text in place.
TEST_F(VclForm, SortedListBoxKeepsTags)
{
    vcl::TForm form("List", 200, 160);
    auto* list = new vcl::TListBox(&form, 50, 8, 8, 180, 140);
    list->Sorted = true;
    ASSERT_TRUE(form.Create());
    for (auto [text, tag] : {std::pair{"beta", 0}, {"Alpha", 1}, {"gamma", 2}, {"BETA2", 3}})
        list->AddObject(text, static_cast<uintptr_t>(tag));
    std::vector<std::string> items;
    std::vector<uintptr_t> tags;
    for (int i = 0; i < list->ItemCount(); ++i) {
        items.push_back(list->Item(i));
        tags.push_back(list->Object(i));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "beta", "BETA2", "gamma"}));
    EXPECT_EQ(tags, (std::vector<uintptr_t>{1, 0, 3, 2}));
    list->SetItemIndex(1);
    list->SetItem(1, "zeta");
    EXPECT_EQ(list->Item(1), "zeta") << "in place until the list is rebuilt";
    EXPECT_EQ(list->Object(1), 0u);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->IndexOf("ZETA"), 1);
    EXPECT_EQ(list->IndexOf("delta"), -1);
    form.Destroy();
}

// A report list keeps rows added before its window exists and after.
TEST_F(VclForm, ReportListShowsItsRows)
{
    vcl::TForm form("Report", 300, 160);
    auto* view = new vcl::TListView(&form, 60, 8, 8, 280, 140, {{"Name", 80}, {"Trigger", 80}, {"Description", 100}});
    view->Add("GPGGA", {"ONTIME 1", "Position"});
    ASSERT_TRUE(form.Create());
    view->Add("RTCA1", {"ONTIME 5", "Corrections"});
    EXPECT_EQ(view->Count(), 2);
    EXPECT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(view->GetItemText(1, 2), "Corrections");
    EXPECT_EQ(view->Cell(0, 1), "ONTIME 1");
    view->Clear();
    EXPECT_EQ(view->GetItemCount(), 0);
    form.Destroy();
}

// A button marked as starting a choice begins a second one: choosing in one
// leaves the other's choice alone.
TEST_F(VclForm, SecondChoiceOfOptionButtonsIsItsOwn)
{
    vcl::TForm form("Choices", 240, 120);
    auto* a1 = new vcl::TRadioButton(&form, 70, "A1", 8, 8, 100, 20);
    auto* a2 = new vcl::TRadioButton(&form, 71, "A2", 8, 32, 100, 20);
    new vcl::TCheckBox(&form, 72, "Between", 8, 56, 100, 20);
    auto* b1 = new vcl::TRadioButton(&form, 73, "B1", 120, 8, 100, 20);
    b1->StartChoice();
    auto* b2 = new vcl::TRadioButton(&form, 74, "B2", 120, 32, 100, 20);
    ASSERT_TRUE(form.Create());
    EXPECT_TRUE(a1->Checked());
    EXPECT_TRUE(b1->Checked()) << "each choice starts at its first";
    b2->SetChecked(true);
    EXPECT_TRUE(a1->Checked());
    EXPECT_FALSE(b1->Checked());
    a2->SetChecked(true);
    EXPECT_TRUE(b2->Checked());
    EXPECT_FALSE(a1->Checked());
    form.Destroy();
}

// The user's typing stops at the edit's text limit.
TEST_F(VclForm, TypingStopsAtTheTextLimit)
{
    TestForm form;
    ASSERT_TRUE(form.Create());
    int changes = 0;
    form.edit->OnChange = [&] { ++changes; };
    form.edit->LimitText(2);
    for (int key : {'a', 'b', 'c'})
        form.edit->Type(key);
    EXPECT_EQ(form.edit->Text(), "ab");
    EXPECT_EQ(changes, 2);
    form.Destroy();
}

// A form's only control keeps its place when the form is shown without
// being modal; a panel shows its caption over the controls beneath it.
TEST_F(VclForm, ControlsKeepTheirPlacesAndAPanelCovers)
{
    vcl::TForm lone("Lone", 200, 80);
    auto* label = new vcl::TLabel(&lone, 80, "Alone", 10, 20, 120, 30);
    ASSERT_TRUE(lone.Create());
    lone.ShowWindow(owl::SW_SHOW);
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(lone));
    EXPECT_EQ(label->GetHandle()->GetRect(), wxRect(10, 20, 120, 30));
    lone.Destroy();

    vcl::TForm form("Panel", 240, 140);
    new vcl::TCheckBox(&form, 81, "Beneath", 20, 20, 120, 22);
    auto* panel = new vcl::TPanel(&form, 82, "Nothing to set here while the switch is off.", 10, 10, 220, 120);
    ASSERT_TRUE(form.Create());
    form.ShowWindow(owl::SW_SHOW);
    panel->BringToFront();
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*panel));
    EXPECT_EQ(panel->Caption(), "Nothing to set here while the switch is off.");
    EXPECT_EQ(panel->GetHandle()->GetRect(), wxRect(10, 10, 220, 120));
    const wxWindow* caption = panel->GetHandle()->GetChildren().front();
    EXPECT_GE(caption->GetSize().y, 2 * caption->GetCharHeight()) << "both lines of the wrapped caption";
    EXPECT_TRUE(owl::uitest::Screenshot(form, owl::uitest::ScreenshotPath("vcl-panel.png")));
    panel->SetVisible(false);
    EXPECT_FALSE(panel->Visible());
    form.Destroy();
}

}  // namespace
