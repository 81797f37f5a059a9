// The PC pane's tree over a temporary folder: listing and its reload rule,
// copies in with their questions, names that try to leave the folder,
// rename, new folders, delete to the trash and the desktop's places.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "platform/os/atomicfile.h"
#include "platform/os/clock.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

using namespace nerabell;
namespace fs = std::filesystem;

namespace {

// Makes missing parent folders first, so a test may name a nested path at once. The ASSERT returns
// only from this helper: a failed write marks the test as failed, but the test goes on.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(os::SaveFileAtomically(file, text));
}

com::Ptr<IDirectoryInfoEx> Folder(const fs::path& path, IPrompt* prompt = nullptr) {
    return com::Ptr<IDirectoryInfoEx>::Share(new DirectoryObject(path, path.filename().string(), "folder", prompt));
}

// Sorted, because the order in which a file system lists its entries is not fixed; the expected
// lists are therefore written in byte order, capitals before small letters.
std::vector<std::string> Names(IDirectoryInfo* folder) {
    std::vector<std::string> names;
    for (const auto& child : AllChildren(*folder)) {
        com::Bstr name;
        child->GetName(name.Out());
        names.push_back(name.Utf8());
    }
    std::sort(names.begin(), names.end());
    return names;
}

com::Ptr<ISystemInfo> Child(IDirectoryInfo* folder, const char16_t* name) {
    com::Ptr<ISystemInfo> child;
    folder->FindChild(name, child.Out());
    return child;
}

std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root))
        all.push_back(fs::relative(e.path(), root).string());
    std::sort(all.begin(), all.end());
    return all;
}

// Each test runs with HOME and the XDG folders inside a temporary folder, so the trash and the
// user's places are found there and not in the real home. The clock stands still until a test
// advances it, which makes the thirty seconds of the listing exact and costs no waiting.
class PcTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Set("XDG_DATA_HOME", (home_ / "data").c_str());
        env_.Set("XDG_CONFIG_HOME", (home_ / "config").c_str());
        env_.Set("HOME", home_.path().c_str());
        // The clock is shared by the whole process; TearDown has to put the former one back before
        // clock_ is destroyed with the fixture.
        previous_ = os::SetClock(&clock_);
    }
    void TearDown() override {
        os::SetClock(previous_);
        // A chooser set by a test captures the fixture and locals by reference, so it must not
        // outlive the test.
        SetSaveAsChooser({});
    }

    testsupport::TempDir home_, work_;
    ostest::ScopedEnv env_;
    os::ManualClock clock_{std::chrono::system_clock::now()};
    os::Clock* previous_ = nullptr;
    simdev::FakePrompt prompt_;
};

}  // namespace

TEST_F(PcTreeTest, AListingIsReadAgainAfterThirtySecondsOrARefreshAndKeepsItsObjects) {
    Write(work_ / "a.txt", "a");
    fs::create_directory(work_ / "sub");
    auto folder = Folder(work_.path());
    EXPECT_EQ(Names(folder.Get()), (std::vector<std::string>{"a.txt", "sub"}));
    com::Ptr<ISystemInfo> a = Child(folder.Get(), u"a.txt");
    ASSERT_TRUE(a);

    Write(work_ / "b.txt", "b");
    // The first listing was read at 0 s. At 29 s it still serves the old two names, and at 30 s
    // exactly it is read again, so the limit itself belongs to the reload side.
    clock_.Advance(std::chrono::seconds(29));
    EXPECT_EQ(Names(folder.Get()).size(), 2u);  // read once within 30 s
    clock_.Advance(std::chrono::seconds(1));
    EXPECT_EQ(Names(folder.Get()), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    Write(work_ / "c.txt", "c");
    folder->Refresh();
    EXPECT_EQ(Names(folder.Get()).size(), 4u);
    // Callers keep pointers to items across reloads; an entry that is still in the folder must
    // keep its object, or they would hold one the folder no longer knows.
    EXPECT_EQ(Child(folder.Get(), u"a.txt").Get(), a.Get());  // the same object after the reloads

    // The kinds of items: folders, files, and others that are only browsed.
    int32_t flags = -1;
    Child(folder.Get(), u"sub")->GetFlags(&flags);
    EXPECT_EQ(flags, 0x181E);
    a->GetFlags(&flags);
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(a->GetFlags(nullptr), E_INVALIDARG);
    EXPECT_TRUE(Child(folder.Get(), u"SUB"));  // a name that differs in case is found
    com::Ptr<ISystemInfo> none;
    EXPECT_EQ(folder->FindChild(u"zzz", none.Out()), E_FAIL);
}

TEST_F(PcTreeTest, CopyingAFileAsksBeforeReplacingAndKeepsTheOldFileUntilTheNewOneIsComplete) {
    Write(work_ / "src" / "DATA.PDC", "new contents");
    Write(work_ / "dst" / "DATA.PDC", "old contents");
    auto source = Folder(work_ / "src");
    auto target = Folder(work_ / "dst", &prompt_);
    com::Ptr<ISystemInfo> file = Child(source.Get(), u"DATA.PDC");
    ASSERT_TRUE(file);

    struct Case {
        const char* what;
        HRESULT answer;  // the prompt's Run result: 0 OK, 1 Cancel, 2 Rename
        bool chooser;
        HRESULT result;
        const char* afterwards;
    };
    // A cancel is S_FALSE, a success code, as nothing went wrong; a rename with no chooser set has
    // nowhere to go and is E_FAIL. In both cases the old file stays.
    const Case cases[] = {
        {"cancel", 1, false, S_FALSE, "old contents"},
        {"rename without a save dialog", 2, false, E_FAIL, "old contents"},
        {"overwrite", 0, false, S_OK, "new contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(work_ / "dst" / "DATA.PDC", "old contents");
        prompt_.AnswerRuns({c.answer});
        EXPECT_EQ(target->CopyEx(file.Get(), nullptr), c.result);
        EXPECT_EQ(os::ReadWholeFile(work_ / "dst" / "DATA.PDC"), c.afterwards);
    }
    const auto texts = prompt_.Lines("AddText");
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "AddText Confirm File Replace");
    EXPECT_EQ(texts[1], "AddText Overwrite DATA.PDC?");
    EXPECT_EQ(prompt_.Lines("SetTitle").front(), "SetTitle Warning");
    EXPECT_EQ(prompt_.Lines("Run").front(), "Run 7");  // OK, Cancel, Rename

    // Rename into a path the Save As dialog gives.
    Write(work_ / "dst" / "DATA.PDC", "old contents");
    // The chooser gets the target folder and the source's name as suggestions, and the path it
    // returns is the one written. DATA.PDC keeps its old contents because the copy goes to
    // DATA2.PDC instead.
    SetSaveAsChooser([&](const std::string& folder, const std::string& name) -> std::optional<std::string> {
        EXPECT_EQ(folder, (work_ / "dst").string());
        EXPECT_EQ(name, "DATA.PDC");
        return (work_ / "dst" / "DATA2.PDC").string();
    });
    prompt_.AnswerRuns({2});
    EXPECT_EQ(target->CopyEx(file.Get(), nullptr), S_OK);
    EXPECT_EQ(os::ReadWholeFile(work_ / "dst" / "DATA.PDC"), "old contents");
    EXPECT_EQ(os::ReadWholeFile(work_ / "dst" / "DATA2.PDC"), "new contents");

    // A source that fails leaves the file the user had.
    fs::remove(work_ / "src" / "DATA.PDC");
    // The source object outlives its file. The user agrees to overwrite, then the copy fails, so
    // the old file may be replaced only after the new contents are complete.
    prompt_.AnswerRuns({0});
    EXPECT_EQ(target->CopyEx(file.Get(), nullptr), E_FAIL);
    EXPECT_EQ(os::ReadWholeFile(work_ / "dst" / "DATA.PDC"), "old contents");
    EXPECT_EQ(Tree(work_ / "dst"), (std::vector<std::string>{"DATA.PDC", "DATA2.PDC"}));  // no leftovers
    // AskWarning pushes one place and pops it again; depth 0 shows that the cancelled and failed
    // copies left the prompt as they found it.
    EXPECT_EQ(prompt_.Depth(), 0);
}

TEST_F(PcTreeTest, CopyingAFolderAsksOnceForItAndOnceForEachExistingFile) {
    Write(work_ / "src" / "JOB" / "one.kin", "1");
    Write(work_ / "src" / "JOB" / "two.kin", "2");
    Write(work_ / "src" / "JOB" / "deep" / "three.kin", "3");
    // The only names that exist on both sides are the folder JOB and two.kin in it, so these are
    // the two possible questions.
    Write(work_ / "dst" / "JOB" / "two.kin", "old 2");
    auto source = Folder(work_ / "src");
    auto target = Folder(work_ / "dst", &prompt_);
    com::Ptr<ISystemInfo> job = Child(source.Get(), u"JOB");

    prompt_.AnswerRuns({1});  // cancel at the folder question
    EXPECT_EQ(target->CopyEx(job.Get(), nullptr), S_FALSE);
    EXPECT_EQ(Tree(work_ / "dst"), (std::vector<std::string>{"JOB", "JOB/two.kin"}));

    // The first answer is for the folder, the second for two.kin. one.kin and deep/three.kin are
    // new and are copied without a question. One skipped file makes the whole result S_FALSE
    // although the others were copied.
    prompt_.AnswerRuns({0, 1});  // into the folder; keep two.kin
    EXPECT_EQ(target->CopyEx(job.Get(), nullptr), S_FALSE);
    EXPECT_EQ(prompt_.Lines("Run").size(), 3u);
    EXPECT_EQ(Tree(work_ / "dst"),
              (std::vector<std::string>{"JOB", "JOB/deep", "JOB/deep/three.kin", "JOB/one.kin", "JOB/two.kin"}));
    EXPECT_EQ(os::ReadWholeFile(work_ / "dst" / "JOB" / "two.kin"), "old 2");

    // Into a new place: nothing to ask.
    const size_t asked = prompt_.Lines("Run").size();
    EXPECT_EQ(Folder(work_ / "other")->CopyEx(job.Get(), nullptr), E_FAIL);  // a folder that is not there
    EXPECT_EQ(prompt_.Lines("Run").size(), asked);
}

TEST_F(PcTreeTest, NamesFromOutsideNeverLeaveTheFolder) {
    // A device model's file list gives the names; they land in the folder or are refused.
    struct Case {
        std::u16string name;
        const char* stored;  // nullptr: refused
    };
    // Each byte that is no UTF-8 becomes three: too long for a file name.
    std::string longest = "BCD";  // 255 bytes: the longest name a file may have
    for (int i = 0; i < 84; ++i)
        longest += "\xEF\xBF\xBD";
    // The first name is 1 + 85 * 3 = 256 bytes in UTF-8, one over the limit, and is refused rather
    // than cut. Slashes and backslashes both separate components and the last one is kept, so dir/
    // leaves nothing and is refused like the two dot names. The \a is the bell control character,
    // which becomes an underscore.
    const Case cases[] = {
        {u"A" + std::u16string(85, u'\uFFFD'), nullptr},
        {u"BCD" + std::u16string(84, u'\uFFFD'), longest.c_str()},
        {u"../evil.txt", "evil.txt"},         {u"a/../../b.txt", "b.txt"},
        {u"C:\\DATA\\ALM 1.TXT", "ALM 1.TXT"}, {u"..", nullptr},
        {u".", nullptr},                       {u"dir/", nullptr},
        {u"bell\a.txt", "bell_.txt"},          {u"/etc/passwd", "passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(com::WideToUtf8(std::u16string_view(c.name)));
        EXPECT_EQ(LocalFileName(c.name), c.stored ? c.stored : "");
    }
    // A file object whose name is hostile, copied into a folder.
    class Hostile final : public IFileInfo {
    public:
        // The name and the path are both the hostile text, so neither can be used unfiltered to
        // build a target path. The object lives on the stack, so AddRef and Release count nothing
        // and CopyEx must not keep a pointer to it after it returns.
        explicit Hostile(std::u16string name, fs::path from) : name_(std::move(name)), from_(std::move(from)) {}
        HRESULT QueryInterface(REFIID riid, void** o) override {
            *o = riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IFileInfo ? this : nullptr;
            return *o ? S_OK : E_NOINTERFACE;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT GetFlags(int32_t* f) override { return *f = 0, S_OK; }
        HRESULT GetName(BSTR* n) override { return *n = com::AllocBstr(name_), S_OK; }
        HRESULT GetPath(BSTR* p) override { return *p = com::AllocBstr(name_), S_OK; }
        HRESULT GetIcon(BSTR*) override { return E_FAIL; }
        HRESULT GetAttributes(int32_t*) override { return E_FAIL; }
        HRESULT SetName(LPCOLESTR) override { return E_FAIL; }
        HRESULT GetSize(ULONG*) override { return E_FAIL; }
        HRESULT GetTypeName(BSTR*) override { return E_FAIL; }
        HRESULT GetModifiedTime(SYSTEMTIME*) override { return E_FAIL; }
        // Writes wherever the caller says and records it, so the test sees the path that CopyEx
        // chose. In a refused case written stays empty, which shows that the copy was not started.
        HRESULT CopyTo(LPCOLESTR path) override {
            written = com::WideToUtf8(path);
            std::ofstream out(written);
            return out << "x" ? S_OK : E_FAIL;
        }
        std::string written;

    private:
        std::u16string name_;
        fs::path from_;
    };
    auto target = Folder(work_ / "in", &prompt_);
    fs::create_directory(work_ / "in");
    for (const Case& c : cases) {
        Hostile source(c.name, work_.path());
        // The stored names all differ, so no file is replaced and no answers are scripted for the
        // prompt. Only the parent of the written path is compared, which leaves the copy free to
        // use another file name until it is complete.
        const HRESULT hr = target->CopyEx(&source, nullptr);
        if (c.stored) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(fs::path(source.written).parent_path(), work_ / "in");
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(source.written, "");
        }
    }
    for (const auto& e : fs::directory_iterator(work_.path()))
        EXPECT_EQ(e.path().filename(), "in");  // nothing beside the folder
}

TEST_F(PcTreeTest, FilesAndFoldersAreRenamedMadeAndDeletedToTheTrash) {
    Write(work_ / "f.txt", "f");
    Write(work_ / "taken.txt", "t");
    auto folder = Folder(work_.path(), &prompt_);
    com::Ptr<ISystemInfo> f = Child(folder.Get(), u"f.txt");
    EXPECT_EQ(f->SetName(u"taken.txt"), E_FAIL);  // never over another file
    EXPECT_EQ(f->SetName(u"../g.txt"), S_OK);     // the last component only
    EXPECT_TRUE(fs::exists(work_ / "g.txt"));
    com::Bstr path;
    f->GetPath(path.Out());
    EXPECT_EQ(path.Utf8(), (work_ / "g.txt").string());

    com::Ptr<IDirectoryInfo> made;
    EXPECT_EQ(folder->CreateDirectory(u"new", made.Out()), S_OK);
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(work_ / "new"));
    EXPECT_EQ(folder->CreateDirectory(u"new", nullptr), E_FAIL);
    EXPECT_EQ(folder->CreateDirectory(u"..", nullptr), E_INVALIDARG);
    EXPECT_EQ(made->SetName(u"renamed"), S_OK);
    EXPECT_TRUE(fs::is_directory(work_ / "renamed"));

    folder->Refresh();
    com::Ptr<ISystemInfo> g = Child(folder.Get(), u"g.txt");
    ISystemInfo* doomed[] = {g.Get(), nullptr};
    EXPECT_EQ(folder->DeleteChildren(doomed, 2), S_OK);
    EXPECT_FALSE(fs::exists(work_ / "g.txt"));
    const fs::path trash = home_ / "data" / "Trash";
    // MoveToTrash renames the file, so the temporary folders must lie on one file system. The
    // plain name is still free in the trash, so no number is added.
    EXPECT_EQ(os::ReadWholeFile(trash / "files" / "g.txt"), "f");
    const std::string info = os::ReadWholeFile(trash / "info" / "g.txt.trashinfo").value_or("");
    // Path= is written with escapes, so this plain comparison relies on a temporary path of
    // letters, digits and the few other characters that Escaped leaves alone.
    EXPECT_NE(info.find("Path=" + (work_ / "g.txt").string()), std::string::npos) << info;

    // An item of another folder is not deleted through this one, and says so.
    Write(home_ / "elsewhere.txt", "e");
    auto other = Folder(home_.path());
    com::Ptr<ISystemInfo> elsewhere = Child(other.Get(), u"elsewhere.txt");
    ISystemInfo* wrong[] = {elsewhere.Get()};
    EXPECT_EQ(folder->DeleteChildren(wrong, 1), E_FAIL);
    EXPECT_TRUE(fs::exists(home_ / "elsewhere.txt"));
}

TEST_F(PcTreeTest, FiguresOfFilesAndFolders) {
    Write(work_ / "DATA.PDC", "12345");
    Write(work_ / "NOEXT", "");
    Write(work_ / ".hidden", "");
    {
        std::ofstream big(work_ / "big.bin");
    }
    fs::resize_file(work_ / "big.bin", 5ull << 30);  // sparse: no disk used
    auto folder = Folder(work_.path());
    ULONG size = 0;
    auto data = Child(folder.Get(), u"DATA.PDC").Query<IFileInfo>(IID_IFileInfo);
    EXPECT_EQ(data->GetSize(&size), S_OK);
    EXPECT_EQ(size, 5u);
    Child(folder.Get(), u"big.bin").Query<IFileInfo>(IID_IFileInfo)->GetSize(&size);
    // 5 * 2^30 is 5368709120, more than 32 bits hold, so the size stops at the largest value.
    // Cutting off the upper bits would give 1073741824, a believable wrong size.
    EXPECT_EQ(size, 0xFFFFFFFFu);
    com::Bstr type;
    EXPECT_EQ(data->GetTypeName(type.Out()), S_OK);
    EXPECT_EQ(type.Utf8(), "PDC");
    EXPECT_EQ(Child(folder.Get(), u"NOEXT").Query<IFileInfo>(IID_IFileInfo)->GetTypeName(type.Out()), E_FAIL);
    int32_t attributes = 0;
    Child(folder.Get(), u".hidden")->GetAttributes(&attributes);
    EXPECT_EQ(attributes & 0x02, 0x02);
    Child(folder.Get(), u"DATA.PDC")->GetAttributes(&attributes);
    EXPECT_EQ(attributes, 0x20);
    SYSTEMTIME t{};
    // A leap day one minute before midnight: a conversion to a zone ahead of UTC would move it
    // into March, and a wrong calendar would miss the 29th.
    const std::chrono::sys_seconds when = std::chrono::sys_days{std::chrono::year{2024} / 2 / 29} +
                                          std::chrono::hours{23} + std::chrono::minutes{59};
    fs::last_write_time(work_ / "DATA.PDC", fs::file_time_type::clock::from_sys(when));
    // The time was changed after the object was made, so it has to be read from the file at the
    // call.
    EXPECT_EQ(data->GetModifiedTime(&t), S_OK);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wHour, 23);  // UTC
    EXPECT_EQ(t.wMinute, 59);
    EXPECT_EQ(Folder("/")->GetAttributes(&attributes), E_FAIL);  // the root, as a drive root
    EXPECT_EQ(folder->GetAttributes(&attributes), S_OK);
    EXPECT_EQ(attributes & 0x10, 0x10);
}

TEST_F(PcTreeTest, TheDesktopShowsTheUserPlacesAndOffersNothingElse) {
    fs::create_directories(home_ / "Documents");
    fs::create_directories(home_ / "Downloads");
    // The desktop entry equals the home folder and is switched off; Music is named but its folder
    // is not made, so it is left out as missing. Documents and Downloads remain.
    Write(home_ / "config" / "user-dirs.dirs",
          "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
          "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
    auto* desktop = new DesktopDirectoryObject();
    com::Ptr<IDirectoryInfoEx> root = com::Ptr<IDirectoryInfoEx>::Share(desktop);
    ASSERT_EQ(desktop->InitDesktop(nullptr, &prompt_), S_OK);
    std::vector<std::string> names, icons;
    for (const auto& child : AllChildren(*root.Get())) {
        com::Bstr name, icon;
        child->GetName(name.Out());
        child->GetIcon(icon.Out());
        names.push_back(name.Utf8());
        icons.push_back(icon.Utf8());
    }
    // Not sorted here: the order in which the places are shown is part of what is checked.
    EXPECT_EQ(names, (std::vector<std::string>{"Home", "Documents", "Downloads", "File System"}));
    EXPECT_EQ(icons, (std::vector<std::string>{"user-home", "folder-documents", "folder-download", "drive-harddisk"}));
    int32_t flags = -1;
    root->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(root->CreateDirectory(u"x", nullptr), E_NOTIMPL);
    EXPECT_EQ(root->DeleteAll(), E_NOTIMPL);
    EXPECT_EQ(root->CopyEx(root.Get(), nullptr), E_NOTIMPL);
    EXPECT_EQ(root->SetName(u"x"), E_NOTIMPL);
    com::Bstr path;
    root->GetPath(path.Out());
    EXPECT_EQ(path.Utf8(), "Desktop");
    com::Ptr<ISystemInfo> documents = Child(root.Get(), u"Documents");
    documents->GetPath(path.Out());
    EXPECT_EQ(path.Utf8(), (home_ / "Documents").string());
}
