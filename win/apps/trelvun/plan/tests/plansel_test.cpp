// The selection click writes many records of the table it walks.

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/plan/plansel.h"
#include "win/apps/trelvun/site/sitedoc.h"

using namespace dbasetest;

namespace {

// Selecting one name writes to the records of the same table the walk is moving through, so five
// selected records in descending name order check that none is passed over.
TEST(PlanSelection, OnlyTheClickedNameStaysSelected) {
    testsupport::TempDir dir;
    {
        // The scope ends these two objects before the document opens the same file.
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, dir / "P.DBF", SiteFields(), SiteTags()), 0);
        for (const char* n : {"Echo", "Delta", "Charlie", "Bravo", "Alpha"}) ASSERT_EQ(AddSite(d, n, 1, 1, "", true), 0);
    }
    VSiteFileLayerDocument doc;
    ASSERT_TRUE(doc.Open(kDocModeWrite, (dir / "P.DBF").c_str()));
    vSelectOnly(doc, "Charlie");
    std::string selected;
    std::unique_ptr<VLocationIterator> it(doc.GetIterator());
    for (it->SetSelectedOnly(true); it->IsValid();) selected += it->Next().GetName() + std::string(" ");
    EXPECT_EQ(selected, "Charlie ");
    vSelectOnly(doc, "charlie");  // names compare with case here
    it.reset(doc.GetIterator());
    // No record has the lower-case name, so nothing stays selected and SetSelectedOnly returns
    // false.
    EXPECT_FALSE(it->SetSelectedOnly(true));
}

}  // namespace
