/*
 * Tests the owner-drawn list and combo box and the drawer and data objects beneath them. Drawing
 * is checked by reading single pixels from a memory DC. The control tests create a real dialog,
 * hang counting data objects on the lines and watch the counter as a line is deleted and then the
 * dialog goes away. A line is built in two steps, AddString and then SetItemData, after which the
 * control owns the object.
 */
#include "win/owlext/owndraw/owndraw.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "platform/ui/wxhost.h"

namespace {

using owl::TControlKind;
constexpr int IDD_TOOLBAR = 7600, IDC_LIST = 101, IDC_TITLE = 201, IDC_KEY = 202, IDC_COMBO = 301;
const owl::TColor kRed(255, 0, 0);

// rgb is 0xRRGGBB, so 0xFF0000 compares equal to kRed on the DC.
std::unique_ptr<owl::TDib> Solid(int w, int h, uint32_t rgb) {
    return std::make_unique<owl::TDib>(w, h, std::vector<uint32_t>(static_cast<std::size_t>(w * h), rgb));
}

// Counts the data objects deleted.
class Counted : public VOwnerDrawData {
public:
    Counted(const std::string& text, int& deleted) : VOwnerDrawData(nullptr, text), deleted_(deleted) {}
    ~Counted() override { ++deleted_; }

private:
    // The counter must outlast the dialog, because the last objects are deleted when the dialog is
    // destroyed.
    int& deleted_;
};

class Module : public owl::TModule {
public:
    Module() : owl::TModule("owner-draw test") {
        // The two titles start at 30 and 110 and the list at 6, so the columns taken from the
        // titles lie to the right of the list's left edge.
        AddDialog(IDD_TOOLBAR, owl::TDialogRes{"Toolbar", 200, 120, false, {
                                                   {TControlKind::Static, IDC_TITLE, "Command", 30, 6, 40, 9},
                                                   {TControlKind::Static, IDC_KEY, "Key", 110, 6, 30, 9},
                                                   {TControlKind::ListBox, IDC_LIST, "", 6, 18, 180, 70},
                                                   {TControlKind::ComboList, IDC_COMBO, "", 6, 92, 120, 14},
                                               }});
    }
};

class Toolbar : public owl::TDialog {
public:
    explicit Toolbar(owl::TModule* module) : owl::TDialog(nullptr, IDD_TOOLBAR, module) {
        // The ids must match entries of the dialog template. Height 16 with width 0 asks for
        // square pictures.
        list = new VListBoxOwnerDraw(this, IDC_LIST, 16, 0);
        combo = new VComboBoxOwnerDraw(this, IDC_COMBO, 0, 16, 0);
    }
    VListBoxOwnerDraw* list;
    VComboBoxOwnerDraw* combo;
};

class OwnerDraw : public owl::uitest::GuiTest {};

TEST_F(OwnerDraw, PicturesAreDrawnAtTheBitmapSizeBesideTheText) {
    struct Case {
        const char* what;
        int pictureW, pictureH;  // 0: no picture
        bool redInBox;
    };
    const Case cases[] = {{"small picture stretched", 4, 4, true},
                          {"large picture shrunk", 40, 33, true},
                          {"no picture", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VOwnerDraw drawer(16, 0);
        VOwnerDrawData data(c.pictureW ? Solid(c.pictureW, c.pictureH, 0xFF0000) : nullptr, "Open");
        owl::TMemoryDC dc(120, 30);
        TOwnerDrawItem item;
        item.index = 0;
        item.count = 1;
        item.data = &data;
        // With the top at 5, the picture fills rows 6 to 21 and columns x to x + 15: it starts one
        // pixel below the top and is not centred in the 20-pixel line. The checks read two
        // opposite corners and the pixels just beyond the lower edge and the right edge.
        item.rect = owl::TRect(0, 5, 120, 25);
        drawer.DrawItem(dc, item);
        const int x = VOwnerDraw::PictureX();
        EXPECT_EQ(dc.GetPixel(x, 6) == kRed, c.redInBox);
        EXPECT_EQ(dc.GetPixel(x + 15, 21) == kRed, c.redInBox);
        EXPECT_NE(dc.GetPixel(x + 16, 21), kRed);
        EXPECT_NE(dc.GetPixel(x, 22), kRed);
        // The width 0 is resolved only when a picture is drawn: it then becomes the height, 16,
        // and stays 0 after a line without a picture.
        EXPECT_EQ(drawer.GetBitmapWidth(), c.pictureW ? 16 : 0);
    }
    // Past the last line, or without a data object, nothing is drawn.
    VOwnerDraw drawer(16, 0);
    // The data holds a red picture, so drawing either out-of-range index would colour the pixel
    // tested below.
    VOwnerDrawData data(Solid(4, 4, 0xFF0000), "x");
    owl::TMemoryDC dc(60, 30);
    TOwnerDrawItem past;
    past.index = 1;
    past.count = 1;
    past.data = &data;
    past.rect = owl::TRect(0, 0, 60, 30);
    drawer.DrawItem(dc, past);
    past.index = -1;
    drawer.DrawItem(dc, past);
    EXPECT_EQ(dc.GetPixel(VOwnerDraw::PictureX() + 2, 5), owl::TColor::White);
}

TEST_F(OwnerDraw, LinesAreAtLeastAPictureHigh) {
    // The picture height plus 2 competes with the given height: 16 + 2 = 18 beats 13, while 4 + 2
    // = 6 loses to it.
    EXPECT_EQ(VOwnerDraw(16, 0).MeasureItem(13), 18u);
    EXPECT_EQ(VOwnerDraw(4, 0).MeasureItem(13), 13u);
}

TEST_F(OwnerDraw, CopiesHoldPicturesOfTheirOwn) {
    VOwnerDrawData first(Solid(2, 2, 0x00FF00), std::string(150, 'a'));
    EXPECT_EQ(first.GetText().size(), 99u);
    VOwnerDrawData second;
    // Assigning to an existing object runs operator= and not the copy constructor.
    second = first;
    const owl::TDib* a = nullptr;
    const owl::TDib* b = nullptr;
    ASSERT_TRUE(first.GetDib(a));
    ASSERT_TRUE(second.GetDib(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Pixels(), b->Pixels());
    first.SetDib(nullptr);
    EXPECT_FALSE(first.GetDib(a));
    EXPECT_TRUE(second.GetDib(b));
}

TEST_F(OwnerDraw, ListDeletesItsDataObjectsAndMeasuresTheirTexts) {
    Module module;
    int deleted = 0;
    {
        Toolbar dialog(&module);
        ASSERT_TRUE(dialog.Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog.list));
        VListBoxOwnerDraw& list = *dialog.list;
        const int ids[] = {IDC_TITLE, IDC_KEY};
        list.SetColumns(&dialog, &list, 2, ids);
        ASSERT_EQ(list.GetColumns().size(), 2u);
        EXPECT_EQ(list.GetColumns()[0], list.GetHandle()->ScreenToClient(
                                            dialog.GetDlgItem(IDC_TITLE)->GetScreenPosition()).x);
        EXPECT_EQ(list.ColumnPixels(), list.GetColumns());
        EXPECT_GE(list.LineHeight(), 18);

        for (const char* name : {"Open\tCtrl+O", "Save\tCtrl+S", "Print"}) {
            const int index = list.AddString("");
            list.SetItemData(index, reinterpret_cast<uintptr_t>(new Counted(name, deleted)));
        }
        // The widest line sets the extent, measured with the space and tab that go before the
        // text. Once Open is deleted, its width must drop out and leave Save as the widest.
        EXPECT_EQ(list.GetHorizontalExtent(), list.TextWidth(" \tOpen\tCtrl+O"));
        list.DeleteString(0);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(list.GetHorizontalExtent(), list.TextWidth(" \tSave\tCtrl+S"));
        list.SetSelIndex(0);
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(list));
        list.GetData(0)->SetDib(Solid(16, 16, 0x2060C0));
        list.GetData(1)->SetDib(Solid(40, 33, 0xC02020));
        EXPECT_TRUE(owl::uitest::Screenshot(list, owl::uitest::ScreenshotPath("owner-drawn-list.png")));
        EXPECT_THROW(list.SetColumns(&dialog, &list, 0, ids), VXAssert);
    }
    // One object went with DeleteString, the other two with the dialog.
    EXPECT_EQ(deleted, 3);
}

// The combo box takes the template's place, draws its lines as the list
// does, lets its drop-down list show five lines and deletes the data objects
// of the lines it loses.
TEST_F(OwnerDraw, ComboBoxDrawsAndDeletesItsLines) {
    Module module;
    int deleted = 0;
    {
        Toolbar dialog(&module);
        ASSERT_TRUE(dialog.Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog.combo));
        VComboBoxOwnerDraw& combo = *dialog.combo;
        // Five closed-box heights plus 2 pixels: a box 24 high would give 122.
        EXPECT_EQ(combo.GetDropDownHeight(), 5 * combo.GetHandle()->GetSize().y + 2);
        EXPECT_GE(combo.LineHeight(), 18);
        for (const char* name : {"Open", "Save", "Print"}) {
            const int index = combo.AddString(name);
            combo.SetItemData(index, reinterpret_cast<uintptr_t>(new Counted(name, deleted)));
        }
        combo.GetData(0)->SetDib(Solid(4, 4, 0xFF0000));
        owl::TMemoryDC dc(120, 30);
        // The rectangle matches the one in the drawing test, so the picture's last pixel is again
        // at x + 15, 21.
        combo.DrawLine(dc, 0, owl::TRect(0, 5, 120, 25), false, false);
        EXPECT_EQ(dc.GetPixel(VOwnerDraw::PictureX() + 15, 21), kRed) << "the picture at the bitmap size";
        combo.DeleteString(1);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(combo.GetCount(), 2);
        combo.SetSelIndex(0);
        EXPECT_TRUE(owl::uitest::Screenshot(combo, owl::uitest::ScreenshotPath("owner-drawn-combo.png")));
    }
    EXPECT_EQ(deleted, 3);
}

}  // namespace
