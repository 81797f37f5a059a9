/*
 * Checks when a context server hands out the same device context again and when it makes a new
 * one. Print servers share one context for as long as any of them lives, and a printer change
 * replaces it, while the screen server makes a context per request. Creation is told from reuse by
 * a counting service or by comparing pointers, so the tests keep the earlier handle alive: the
 * address of a freed context could come back for a new one.
 */
#include "win/wingraph/dcserver.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/guitest.h"

namespace {

// A print service whose contexts are counted.
class CountingService : public VPrintGenericServer {
public:
    owl::TDC* CreatePrintDC() override {
        ++made;
        return new owl::TMemoryDC(2, 2);
    }
    int made = 0;
};

class DCServerTest : public owl::uitest::GuiTest {
protected:
    CountingService service;
    // Bound to the service of this fixture object, so the count starts at 0 in each test.
    int& made = service.made;
};

TEST_F(DCServerTest, PrintServersShareOneContextWhileAnyLives) {
    auto first = std::make_unique<VDCPrintServer>(&service);
    auto second = std::make_unique<VDCPrintServer>(&service);
    VDCHandle a = first->GetDC();
    VDCHandle b = second->GetDC();
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(made, 1);
    first.reset();
    EXPECT_TRUE(VDCPrintServer::HasSharedDC());
    second.reset();
    EXPECT_FALSE(VDCPrintServer::HasSharedDC());
    EXPECT_NE(a.Get(), nullptr);  // handles given out keep their context
}

TEST_F(DCServerTest, PrinterChangeGivesLaterCallersANewContext) {
    VDCPrintServer server(&service);
    server.RefreshDC();
    EXPECT_EQ(made, 0);  // no shared context, none made
    VDCHandle before = server.GetDC();
    service.Notify(1);
    VDCHandle after = server.GetDC();
    EXPECT_EQ(made, 2);
    EXPECT_NE(before.Get(), after.Get());
}

TEST_F(DCServerTest, TheProcessPrintServiceGivesAContextOfThePrintersPage) {
    VDCPrintServer server;
    VDCHandle dc = server.GetDC();
    ASSERT_NE(dc.Get(), nullptr);
    const VPrintServerHandle process;
    const owl::TPrintDialog::TData& setup = process->GetPrinter()->GetSetup();
    EXPECT_EQ(dc->GetDeviceCaps(owl::LOGPIXELSY), setup.Dpi);
    // A new paper size tells the server, which makes its context again.
    const owl::TPrintDialog::TData before = setup;
    // setup is a reference and changes with this swap of width and height, which is why the old
    // values were copied first.
    process->GetPrinter()->GetSetup().PaperPoints = owl::TSize(setup.PaperPoints.cy, setup.PaperPoints.cx);
    process->NotifyIfPrinterChanged(before);
    EXPECT_NE(server.GetDC().Get(), dc.Get());
    // The current setup is compared with itself, so there is no difference to tell the server.
    process->NotifyIfPrinterChanged(process->GetPrinter()->GetSetup());
    EXPECT_EQ(server.GetDC().Get(), server.GetDC().Get());
}

TEST_F(DCServerTest, EachScreenRequestIsANewContext) {
    VDCScreenServer screen;
    VDCHandle a = screen.GetDC();
    VDCHandle b = screen.GetDC();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetDeviceCaps(owl::LOGPIXELSY), kScreenLogPixels);
}

}  // namespace
