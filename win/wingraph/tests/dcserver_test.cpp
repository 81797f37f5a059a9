#include "win/wingraph/dcserver.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/guitest.h"

namespace {

class DCServerTest : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        VDCPrintServer::SetCreator([this] {
            ++made;
            return new owl::TMemoryDC(2, 2);
        });
    }
    void TearDown() override {
        VDCPrintServer::SetCreator({});
        GuiTest::TearDown();
    }
    int made = 0;
};

TEST_F(DCServerTest, PrintServersShareOneContextWhileAnyLives) {
    auto first = std::make_unique<VDCPrintServer>();
    auto second = std::make_unique<VDCPrintServer>();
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
    VDCPrintServer server;
    server.RefreshDC();
    EXPECT_EQ(made, 0);  // no shared context, none made
    VDCHandle before = server.GetDC();
    VDCPrintServer::PrinterChanges().Notify(1);
    VDCHandle after = server.GetDC();
    EXPECT_EQ(made, 2);
    EXPECT_NE(before.Get(), after.Get());
}

TEST_F(DCServerTest, EachScreenRequestIsANewContext) {
    VDCScreenServer screen;
    VDCHandle a = screen.GetDC();
    VDCHandle b = screen.GetDC();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetDeviceCaps(owl::LOGPIXELSY), kScreenLogPixels);
}

}  // namespace
