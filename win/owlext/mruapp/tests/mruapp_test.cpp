/*
 * Tests the recent files list from the stored values up to the opened document. The fixture points
 * the per-user configuration at a temporary folder, so each test starts with an empty list and
 * leaves the user's own alone. Template and Manager stand in for the document classes: one matches
 * project files, the other records what would be opened. SavesDuring counts writes by watching the
 * folder of the registry file.
 */
#include "win/owlext/mruapp/mruapp.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/registry.h"
#include "platform/ui/docview.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

// Exists only to be matched by its "*.prj" filter; it builds neither documents nor views.
class Template : public owl::TDocTemplate {
public:
    Template() : owl::TDocTemplate("Projects", "*.prj", "", "prj", 0) {}
    owl::TDocument* ConstructDoc(owl::TDocument*) override { return nullptr; }
    owl::TView* ConstructView(owl::TDocument&) override { return nullptr; }
};

class Manager : public owl::TDocManager {
public:
    explicit Manager(owl::TApplication* app) : owl::TDocManager(owl::dmMDI, app) {}
    // Records the template and path in place of opening a document, so a test can compare the
    // calls in order.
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
        // Whether the variable was set is kept apart from its text, as TearDown must tell an empty
        // value from an unset one.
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
    // The saves of the registry file that `work` makes: each writes a new
    // file beside the old one, then renames it over.
    static int SavesDuring(const std::function<void()>& work) {
        const std::filesystem::path file = os::RegistryStore::UserFile();
        // The folder must exist before it can be watched, and the first save may not have made it
        // yet.
        std::filesystem::create_directories(file.parent_path());
        // Non-blocking, so the read loop below ends with an error result once the queue is empty
        // instead of waiting for more events.
        const int watch = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(watch, 0);
        EXPECT_GE(inotify_add_watch(watch, file.parent_path().c_str(), IN_CREATE), 0);
        work();
        int saves = 0;
        alignas(inotify_event) char events[16 * 1024];
        for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
            for (char* p = events; p < events + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // Counts only new files named ".", the registry file's name, "." and a suffix.
                // Other files created in the folder are not saves of the list.
                if (e->len && std::string(e->name).rfind("." + file.filename().string() + ".", 0) == 0) ++saves;
                // Events vary in size: the name follows the fixed part and len includes its
                // padding, so both make up the step to the next event.
                p += sizeof(inotify_event) + e->len;
            }
        close(watch);
        return saves;
    }
    testsupport::TempDir dir_;
    std::string oldConfig_;
    bool hadConfig_ = false;
};

TEST_F(RecentFiles, ListOutlivesTheApplicationObjectAndOpensTheChosenFile) {
    {
        VMRUApplication first("trelvun32", 1);
        // After e the list is e d c b a. Saving f pushes a off the end, and saving b again lifts
        // it to the top: b f e d c.
        for (const char* f : {"/p/a.prj", "/p/b.prj", "/p/c.prj", "/p/d.prj", "/p/e.prj", "/p/f.prj", "/p/b.prj"})
            first.SaveMenuChoice(f);
        EXPECT_TRUE(first.GetError().empty());
    }
    // A new object with the same default key can know the files only from the store, as the first
    // one is already gone.
    VMRUApplication second("trelvun32", 1);
    const std::vector<std::string> expected{"/p/b.prj", "/p/f.prj", "/p/e.prj", "/p/d.prj", "/p/c.prj"};
    EXPECT_EQ(second.GetFiles(), expected);

    owl::TMenuRes menu{{{"&File", 0, {{"&Open...", 100, {}}, {"E&xit", 24310, {}}}}}};
    second.AddToMenu(menu);
    const auto& items = menu.Items[0].Popup;
    // Two items of the menu, five files and one separator. Open keeps index 0, the files take 1 to
    // 5, the separator 6 and Exit stays last.
    ASSERT_EQ(items.size(), 2u + 5u + 1u);
    EXPECT_EQ(items[1].Text, "&1 /p/b.prj");
    EXPECT_EQ(items[1].Id, CM_MRU_FIRST);
    EXPECT_EQ(items[6].Id, 0u);  // separator before Exit
    EXPECT_EQ(items.back().Text, "E&xit");

    auto* manager = new Manager(&second);
    manager->AddTemplate(std::make_unique<Template>());
    second.SetDocManager(manager);
    owl::TResult r = 0;
    // Command CM_MRU_FIRST + 1 is the second entry, f. It arrives as an ordinary menu command,
    // while the dispatch further down sends the registered message with the first command and
    // opens b.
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
    // The path is found but no template matches ".txt". The next call uses a command inside the
    // range of five while the list holds one file, so it already stops at the path lookup.
    app.EvRecentFileSelected(CM_MRU_FIRST, 0);
    app.EvRecentFileSelected(CM_MRU_FIRST + 3, 0);
    EXPECT_TRUE(manager->opened.empty());
    app.RemoveMenuChoice("/p/notes.txt");
    EXPECT_TRUE(app.GetFiles().empty());
}

// The list moves as a whole: one save (another program sees the old list or
// the new one), and the file reads as the entry-by-entry saves left it.
TEST_F(RecentFiles, TheListIsSavedInOneGo) {
    VMRUApplication app("trelvun32", 1);
    // Leaves d c b a, the state from which the first case starts.
    for (const char* f : {"/p/a.prj", "/p/b.prj", "/p/c.prj", "/p/d.prj"})
        app.SaveMenuChoice(f);
    struct Case {
        const char* what;
        std::function<void()> work;
        int saves;
        std::vector<std::string> files;
    };
    // The cases run in order on one list, each starting from what the one before left, so they
    // cannot be reordered alone. Removing an unlisted path still goes through Store, but the
    // values come out equal and the file is not written.
    const Case cases[] = {
        {"moved to the top", [&] { app.SaveMenuChoice("/p/a.prj"); }, 1, {"/p/a.prj", "/p/d.prj", "/p/c.prj", "/p/b.prj"}},
        {"a new file", [&] { app.SaveMenuChoice("/p/e.prj"); }, 1, {"/p/e.prj", "/p/a.prj", "/p/d.prj", "/p/c.prj", "/p/b.prj"}},
        {"removed", [&] { app.RemoveMenuChoice("/p/e.prj"); }, 1, {"/p/a.prj", "/p/d.prj", "/p/c.prj", "/p/b.prj"}},
        {"not listed", [&] { app.RemoveMenuChoice("/p/x.prj"); }, 0, {"/p/a.prj", "/p/d.prj", "/p/c.prj", "/p/b.prj"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SavesDuring(c.work), c.saves);
        EXPECT_TRUE(app.GetError().empty());
        EXPECT_EQ(app.GetFiles(), c.files);
    }
    const auto text = os::ReadWholeFile(os::RegistryStore::UserFile());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("File1=sz:/p/a.prj\nFile2=sz:/p/d.prj\nFile3=sz:/p/c.prj\nFile4=sz:/p/b.prj\n"),
              std::string::npos)
        << *text;
    // The new file had filled all five slots and its removal left four, so the last value must be
    // gone from the file and not merely be empty.
    EXPECT_EQ(text->find("File5"), std::string::npos) << *text;
}

}  // namespace

// Over 50 characters, folders after the first '/' give way to "..." until
// the path fits or no folder more is left; a '/' two before a dot is passed by.
TEST_F(RecentFiles, LongPathsAreShortenedInTheMenu) {
    // Exactly 50 characters, the longest path that is shown unchanged.
    const std::string fifty = "/" + std::string(49, 'x');
    const struct {
        std::string path, shown;
    } cases[] = {
        {fifty, fifty},
        {"/home/surveyor/Orbelle Projects/Lake Zurich/quay.ovb", "/.../Orbelle Projects/Lake Zurich/quay.ovb"},
        {"/home/a/b/Orbelle Projects/x/Lake Zurich quay survey 2026 north.ovb",
         "/.../x/Lake Zurich quay survey 2026 north.ovb"},
        {"/surveyor/x.y/Orbelle Projects/Lake Zurich quay/q.ovb", "/.../Orbelle Projects/Lake Zurich quay/q.ovb"},
        {"/home/surveyor/Lake-Zurich-quay-survey-of-2026-north-shore.ovb",
         "/.../Lake-Zurich-quay-survey-of-2026-north-shore.ovb"},
        {"no-separator-" + std::string(50, 'n'), "no-separator-" + std::string(50, 'n')},
    };
    for (const auto& c : cases) EXPECT_EQ(sShortenRecentPath(c.path), c.shown) << c.path;

    // The list works without an application object. Its own key keeps it apart from the default
    // list.
    TRecentFiles list("Software\\Travek\\Test\\Long");
    list.SaveMenuChoice(cases[1].path);
    owl::TMenuRes menu{{{"&File", 0, {{"E&xit", 24310, {}}}}}};
    list.AddToMenu(menu);
    EXPECT_EQ(menu.Items[0].Popup[0].Text, "&1 " + cases[1].shown);
    std::string path;
    ASSERT_TRUE(list.GetMenuText(CM_MRU_FIRST, path));
    EXPECT_EQ(path, cases[1].path) << "the entry opens the whole path";
}
