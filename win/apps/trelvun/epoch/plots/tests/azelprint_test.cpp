// The Az./El. table printed to PDF: as many pages as its lines (and the
// heads repeated on continuation pages) need, no more.
#include "win/apps/trelvun/epoch/plots/azelprint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ui/testing/guitest.h"
#include "testsupport/command.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/plots/tests/plotfixture.h"

namespace {

// Prints Az./El. text to PDF files and reads them back with pdfinfo and pdftotext, so pages are
// counted in the finished file and not only by the printout. How many lines a page holds is known
// only from a print, so each test prints once first and builds its expected page counts on that
// number. Between them the tests cover folded and plain lines, a path that cannot be written, and
// a table that runs over three pages.
class AzElPrint : public owl::uitest::GuiTest {};

// Gives -1 when pdfinfo reports no page count. The 6 is the length of "Pages:", and std::stoi
// skips the blanks that follow it.
int printedPages(const std::string& pdf) {
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

TEST_F(AzElPrint, PageCountIsLinesOverLinesPerPageRoundedUp) {
    VTextLines folded;
    std::ifstream in(testsupport::testdataRoot() / "azel" / "golden-folded.txt");
    for (std::string line; std::getline(in, line);) folded.push_back(line);
    ASSERT_EQ(folded.size(), 135u);

    std::string error;
    int perPage = 0;
    const std::string first = (plotfixture::outDir() / "azel-folded.pdf").string();
    VAzElPrintout printout("Az./El. Table", folded);
    ASSERT_TRUE(bPrintAzElPrintout(printout, first, error)) << error;
    perPage = printout.GetLinesPerPage();
    ASSERT_GT(perPage, 20);
    // A page that continues a table repeats its two head lines.
    EXPECT_EQ(printedPages(first), printout.GetPageCount());
    // The least is 135 lines with no head repeated, the most is as if every page gave two lines to
    // heads, both rounded up. With 45 lines a page: 179 / 45 = 3 and 177 / 43 = 4.
    EXPECT_GE(printout.GetPageCount(), (135 + perPage - 1) / perPage);
    EXPECT_LE(printout.GetPageCount(), (135 + perPage - 3) / (perPage - 2));
    const std::string text = testsupport::commandOutput("pdftotext -layout '" + first + "' -");
    for (const char* expected : {"In View:", "02:00", "More Passes|", "Time      N"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    // Exactly two pages of lines give two pages, one line more gives three.
    for (const size_t lines : {static_cast<size_t>(2 * perPage), static_cast<size_t>(2 * perPage + 1)}) {
        // One line throughout, because the exact counts below hold only when no page gives up
        // lines to repeated heads.
        const VTextLines many(lines, folded[3]);
        const std::string pdf = (plotfixture::outDir() / ("azel-" + std::to_string(lines) + ".pdf")).string();
        ASSERT_TRUE(bPrintAzElText(many, "Az./El. Table", pdf, error)) << error;
        EXPECT_EQ(printedPages(pdf), lines == static_cast<size_t>(2 * perPage) ? 2 : 3) << lines;
        if (lines % 2) {
            const std::string pages = testsupport::commandOutput("pdftotext -layout '" + pdf + "' -");
            for (const char* number : {"1 / 3", "2 / 3", "3 / 3"})
                EXPECT_NE(pages.find(number), std::string::npos) << number;
        }
    }
    EXPECT_FALSE(bPrintAzElText(folded, "Az./El. Table", "/nonexistent-folder/azel.pdf", error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

// A table longer than a page: every continuation page starts with the
// table's column heads and rule, and every row is printed once.
TEST_F(AzElPrint, ContinuationPagesRepeatTheColumnHeads) {
    std::string error;
    int perPage = 0;
    const VTextLines one{"x"};
    ASSERT_TRUE(bPrintAzElText(one, "Az./El. Table", (plotfixture::outDir() / "azel-one.pdf").string(), error,
                               &perPage)) << error;
    ASSERT_GT(perPage, 20);
    const std::string head = "Time      N     G1      G2  ";
    VTextLines table{"Orbelle", "", head, std::string(44, '-')};
    // With 60 lines a page, 125 rows and 5 other lines make 130: 60 on the first page, then 58 and
    // 12, each under two repeated heads.
    const int rows = 2 * perPage + 5;
    for (int r = 0; r < rows; ++r) table.push_back("row " + std::to_string(r) + "   37/40 < 74/05>");
    table.push_back("");
    const std::string pdf = (plotfixture::outDir() / "azel-heads.pdf").string();
    ASSERT_TRUE(bPrintAzElText(table, "Az./El. Table", pdf, error)) << error;
    const std::string text = testsupport::commandOutput("pdftotext -layout '" + pdf + "' -");
    std::vector<std::string> pages;
    std::istringstream split(text);
    // pdftotext ends each page with a form feed; pieces holding only blanks are not counted as
    // pages.
    for (std::string page; std::getline(split, page, '\f');)
        if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    ASSERT_EQ(pages.size(), 3u);
    int printed = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        std::istringstream lines(pages[p]);
        std::string first;
        // The empty body is intended: the loop stops with the page's first line that is not blank
        // in first.
        while (std::getline(lines, first) && first.find_first_not_of(' ') == std::string::npos) {}
        if (p > 0) {
            EXPECT_EQ(first.substr(first.find_first_not_of(' '), 11), "Time      N");
        }
        for (size_t at = pages[p].find("row "); at != std::string::npos; at = pages[p].find("row ", at + 1)) ++printed;
    }
    EXPECT_EQ(printed, rows);
}

}  // namespace
