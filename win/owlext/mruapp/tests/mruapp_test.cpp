#include "win/owlext/mruapp/mruapp.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/ui/docview.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

class Template : public owl::TDocTemplate {
public:
    Template() : owl::TDocTemplate("Projects", "*.prj", "", "prj", 0) {}
    owl::TDocument* ConstructDoc(owl::TDocument*) override { return nullptr; }
    owl::TView* ConstructView(owl::TDocument&) override { return nullptr; }
};

class Manager : public owl::TDocManager {
public:
    explicit Manager(owl::TApplication* app) : owl::TDocManager(owl::dmMDI, app) {}
    owl::TDocument* CreateDoc(owl::TDocTemplate* tpl, const std::string& path, owl::TDocument*, long) override {
        opened.emplace_back(tpl, path);
        return nullptr;
    }
    std::vector<std::pair<owl::TDocTemplate*, std::string>> opened;
};

class RecentFiles : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig_ = old ? old : "";
        hadConfig_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        GuiTest::TearDown();
    }
    testsupport::TempDir dir_;
    std::string oldConfig_;
    bool hadConfig_ = false;
};

TEST_F(RecentFiles, ListOutlivesTheApplicationObjectAndOpensTheChosenFile) {
    {
        VMRUApplication first("trelvun32", 1);
        for (const char* f : {"/p/a.prj", "/p/b.prj", "/p/c.prj", "/p/d.prj", "/p/e.prj", "/p/f.prj", "/p/b.prj"})
            first.SaveMenuChoice(f);
        EXPECT_TRUE(first.GetError().empty());
    }
    VMRUApplication second("trelvun32", 1);
    const std::vector<std::string> expected{"/p/b.prj", "/p/f.prj", "/p/e.prj", "/p/d.prj", "/p/c.prj"};
    EXPECT_EQ(second.GetFiles(), expected);

    owl::TMenuRes menu{{{"&File", 0, {{"&Open...", 100, {}}, {"E&xit", 24310, {}}}}}};
    second.AddToMenu(menu);
    const auto& items = menu.Items[0].Popup;
    ASSERT_EQ(items.size(), 2u + 5u + 1u);
    EXPECT_EQ(items[1].Text, "&1 /p/b.prj");
    EXPECT_EQ(items[1].Id, CM_MRU_FIRST);
    EXPECT_EQ(items[6].Id, 0u);  // separator before Exit
    EXPECT_EQ(items.back().Text, "E&xit");

    auto* manager = new Manager(&second);
    manager->AddTemplate(std::make_unique<Template>());
    second.SetDocManager(manager);
    owl::TResult r = 0;
    EXPECT_TRUE(second.Dispatch(owl::WM_COMMAND, CM_MRU_FIRST + 1, 0, owl::MakeParam1(CM_MRU_FIRST + 1, 0), 0, r));
    ASSERT_EQ(manager->opened.size(), 1u);
    EXPECT_EQ(manager->opened[0].second, "/p/f.prj");
    EXPECT_TRUE(second.Dispatch(VMRUApplication::MruFileMessage(), 0, 0, CM_MRU_FIRST, 0, r));
    EXPECT_EQ(manager->opened.back().second, "/p/b.prj");
}

TEST_F(RecentFiles, FileWithoutTemplateOrPastTheListOpensNothing) {
    VMRUApplication app("trelvun32", 1);
    app.SaveMenuChoice("/p/notes.txt");
    auto* manager = new Manager(&app);
    manager->AddTemplate(std::make_unique<Template>());
    app.SetDocManager(manager);
    app.EvRecentFileSelected(CM_MRU_FIRST, 0);
    app.EvRecentFileSelected(CM_MRU_FIRST + 3, 0);
    EXPECT_TRUE(manager->opened.empty());
    app.RemoveMenuChoice("/p/notes.txt");
    EXPECT_TRUE(app.GetFiles().empty());
}

}  // namespace
