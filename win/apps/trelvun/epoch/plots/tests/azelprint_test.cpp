// The Az./El. table printed to PDF: as many pages as its lines need, no more.
#include "win/apps/trelvun/epoch/plots/azelprint.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/testing/guitest.h"
#include "testsupport/command.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/plots/tests/plotfixture.h"

namespace {

class AzElPrint : public owl::uitest::GuiTest {};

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
    ASSERT_TRUE(bPrintAzElText(folded, "Az./El. Table", first, error, &perPage)) << error;
    ASSERT_GT(perPage, 20);
    EXPECT_EQ(printedPages(first), (135 + perPage - 1) / perPage);
    const std::string text = testsupport::commandOutput("pdftotext -layout '" + first + "' -");
    for (const char* expected : {"In View:", "02:00", "More Passes|", "Time      N"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    // Exactly two pages of lines give two pages, one line more gives three.
    for (const size_t lines : {static_cast<size_t>(2 * perPage), static_cast<size_t>(2 * perPage + 1)}) {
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

}  // namespace
