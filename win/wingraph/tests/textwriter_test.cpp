// Texts written by the writer and by the DC's own TextOut come out the same,
// however fonts, colours, backgrounds and mappings change between them and
// texts come back.
#include <gtest/gtest.h>

#include <string>

#include <wx/dc.h>
#include <wx/font.h>

#include "platform/ui/dc.h"
#include "platform/ui/testing/guitest.h"
#include "win/wingraph/tests/testpictures.h"
#include "win/wingraph/textwriter.h"

namespace {

struct Step {
    std::string text;
    int x, y;
    int height;  // of the font
    owl::TColor colour, background;
    bool opaque;
    int scale;  // tenths
};

void Prepare(owl::TDC& dc, const Step& s) {
    dc.SelectObject(owl::TFont("DejaVu Sans", s.height));
    dc.SetTextColor(s.colour);
    dc.SetBkColor(s.background);
    dc.SetBkMode(s.opaque ? owl::OPAQUE : owl::TRANSPARENT);
    dc.SetMapMode(s.scale == 10 ? owl::MM_TEXT : owl::MM_ANISOTROPIC);
    dc.SetWindowExt({10, 10});
    dc.SetViewportExt({s.scale, s.scale});
}

class TextWriterTest : public owl::uitest::GuiTest {};

TEST_F(TextWriterTest, WritesWhatTheDCWrites) {
    const owl::TColor red(200, 0, 0), blue(0, 0, 180), pale(230, 230, 160);
    const Step steps[] = {
        {"G01", 10, 10, -12, red, pale, false, 10},
        {"G01", 60, 12, -12, blue, pale, true, 10},    // laid out already, on a box now
        {"R7", 110, 20, -20, red, pale, false, 10},    // another font
        {"G01", 150, 40, -20, blue, pale, true, 10},   // the first text in it
        {"G01", 20, 30, -12, red, pale, false, 17},    // scaled: laid out again
        {"R7", 90, 35, -12, blue, pale, true, 17},
        {"G01", 10, 120, -12, red, pale, false, 10},   // back to the first mapping
        {"Ünï", 200, 150, -12, blue, pale, false, 10},
    };
    owl::TMemoryDC theirs(260, 190), mine(260, 190);
    for (owl::TMemoryDC* dc : {&theirs, &mine}) dc->FillRect({0, 0, 260, 190}, owl::TBrush(owl::TColor(255, 255, 255)));
    VTextWriter writer(mine);
    for (const Step& s : steps) {
        Prepare(theirs, s);
        theirs.TextOut(s.x, s.y, s.text);
        Prepare(mine, s);
        EXPECT_TRUE(writer.Write(s.x, s.y, s.text)) << s.text;
    }
    EXPECT_TRUE(SavedPng(mine, "textwriter-mine") == SavedPng(theirs, "textwriter-theirs"));
}

TEST_F(TextWriterTest, LeavesToTheDCWhatItCannotWriteTheSame) {
    owl::TMemoryDC dc(100, 60);
    dc.FillRect({0, 0, 100, 60}, owl::TBrush(owl::TColor(255, 255, 255)));
    const std::string blank = SavedPng(dc, "textwriter-blank");
    VTextWriter writer(dc);
    EXPECT_FALSE(writer.Write(5, 5, "two\nlines"));
    EXPECT_FALSE(writer.Write(5, 5, ""));
    dc.GetWxDC().SetFont(wxFont(wxFontInfo(12).FaceName("DejaVu Sans").Underlined()));
    EXPECT_FALSE(writer.Write(5, 5, "G01"));
    dc.GetWxDC().SetFont(wxFont(wxFontInfo(12).FaceName("DejaVu Sans")));
    dc.GetWxDC().SetLogicalFunction(wxINVERT);
    EXPECT_FALSE(writer.Write(5, 5, "G01"));
    EXPECT_TRUE(SavedPng(dc, "textwriter-refused") == blank);
}

}  // namespace
