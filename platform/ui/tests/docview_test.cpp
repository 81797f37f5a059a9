/*
 * Checks three parts of the document and view layer: properties looked up by name and index, the
 * open state of a file document, and child windows laid out by constraints. TSiteDoc answers for
 * its own property and passes other indexes to TDocument, so the tests can follow a request
 * through both classes.
 */
#include "platform/ui/docview.h"
#include "platform/ui/filedoc.h"

#include <cstring>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "platform/ui/layoutwindow.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

// A document with one property of its own after the base ones.
class TSiteDoc : public TDocument {
public:
    // The new property takes the first index after the base class's, and SiteNextProperty is the
    // next one free for a further class. Indexes start at 1 because 0 means not found, so the
    // number of properties is SiteNextProperty - 1, the same as SiteCount.
    enum { SiteCount = NextProperty, SiteNextProperty };
    int NumProperties() override { return SiteNextProperty - 1; }
    int FindProperty(const char* name) override {
        // The null check keeps strcmp from being given a null name; such a name goes to the base
        // class.
        return name && std::strcmp(name, "SiteCount") == 0 ? SiteCount : TDocument::FindProperty(name);
    }
    int PropertyFlags(int index) override {
        return index == SiteCount ? pfGetBinary | pfConstant : TDocument::PropertyFlags(index);
    }
    int GetProperty(int index, void* dest, int textLen) override {
        if (index != SiteCount)
            return TDocument::GetProperty(index, dest, textLen);
        // Copies the raw int and ignores textLen, so dest must have room for sizeof(int) bytes.
        // The test passes a length of 0 and still gets 12.
        std::memcpy(dest, &Sites, sizeof Sites);
        return sizeof Sites;
    }
    int Sites = 12;
};

TEST(DocumentProperties, NamesFlagsAndValues) {
    TSiteDoc doc;
    EXPECT_EQ(doc.FindProperty("DocTitle"), TDocument::DocTitle);
    EXPECT_EQ(doc.FindProperty("SiteCount"), TSiteDoc::SiteCount);
    EXPECT_EQ(doc.FindProperty("Nothing"), 0);
    EXPECT_STREQ(doc.PropertyName(TDocument::StoragePath), "StoragePath");
    EXPECT_TRUE(doc.PropertyFlags(TSiteDoc::SiteCount) & pfGetBinary);

    ASSERT_TRUE(doc.SetProperty(TDocument::DocTitle, "Survey 2026"));
    // "Survey 2026" has 11 characters. Eight bytes hold seven of them and the terminator, and the
    // result of 7 does not count the terminator.
    char title[8];
    EXPECT_EQ(doc.GetProperty(TDocument::DocTitle, title, sizeof title), 7);
    EXPECT_STREQ(title, "Survey ") << "cut to the buffer";
    int sites = 0;
    EXPECT_EQ(doc.GetProperty(TSiteDoc::SiteCount, &sites, 0), static_cast<int>(sizeof sites));
    EXPECT_EQ(sites, 12);
}

// A file document is open between Open and Close; only a write mode lets it save.
TEST(FileDocument, OpenModeAndPath) {
    TFileDocument doc;
    EXPECT_FALSE(doc.IsOpen());
    ASSERT_TRUE(doc.Open(ofRead | ofWrite, "/tmp/a.ovb"));
    EXPECT_EQ(doc.GetDocPath(), "/tmp/a.ovb");
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_TRUE(doc.IsWritable());
    // Clears the write bit alone. The read bit stays set, so the document still counts as open.
    doc.SetOpenMode(doc.GetOpenMode() & ~ofWrite);
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_FALSE(doc.IsWritable()) << "a read-only file is never written";
    ASSERT_TRUE(doc.Close());
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.GetDocPath(), "/tmp/a.ovb") << "closing keeps the path";
}

class LayoutTest : public uitest::GuiTest {};

TEST_F(LayoutTest, ChildrenFollowTheirConstraints) {
    TWindow parent(nullptr);
    parent.Attr.W = 400;
    parent.Attr.H = 300;
    auto* layout = new TLayoutWindow(&parent);
    auto* top = new TWindow(layout);
    top->Attr.Style |= WS_CHILD;
    auto* below = new TWindow(layout);
    below->Attr.Style |= WS_CHILD;
    TLayoutMetrics m1;
    // A constraint gives a relation, the window it refers to, an edge or size of it, and a value.
    // Half of the parent's 400 is 200, so this child covers 10 to 210 across and 5 to 45 down.
    m1.X = {lmAbsolute, lmParent, lmLeft, 10};
    m1.Y = {lmAbsolute, lmParent, lmTop, 5};
    m1.Width = {lmPercentOf, lmParent, lmWidth, 50};
    m1.Height = {lmAbsolute, lmParent, lmHeight, 40};
    layout->SetChildLayoutMetrics(*top, m1);
    TLayoutMetrics m2;
    m2.X = {lmSameAs, top, lmLeft, 0};
    // Starts 4 below the first child's bottom edge, 45 + 4 = 49, and ends at 49 + 20 = 69. Left
    // edge and width are the first child's, so it must follow when that one changes.
    m2.Y = {lmBelow, top, lmBottom, 4};
    m2.Width = {lmSameAs, top, lmWidth, 0};
    m2.Height = {lmAbsolute, lmParent, lmHeight, 20};
    layout->SetChildLayoutMetrics(*below, m2);
    parent.Create();
    // Gives the layout window the size the percentage is taken from; Layout then places the
    // children in it. Both come after Create, as the rectangles are read from real windows.
    layout->MoveWindow(0, 0, 400, 300, true);
    layout->Layout();
    auto rect = [](TWindow* w) {
        wxRect r = w->GetHandle()->GetRect();
        return TRect(r.x, r.y, r.x + r.width, r.y + r.height);
    };
    EXPECT_EQ(rect(top), TRect(10, 5, 210, 45));
    EXPECT_EQ(rect(below), TRect(10, 49, 210, 69));
}

}  // namespace
