// The groups file as a whole: which file, the GroupStats section, the list's
// operations, damaged files and atomic saves.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvork/core/groupmanager.h"
#include "halvork/core/tests/samplegroups.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

namespace {

using namespace halvork;
using namespace std::string_literals;
using namespace halvork::testing;
namespace fs = std::filesystem;

// Runs ISGroupManager through loading, changing, saving and loading again, and compares the groups
// and the exact bytes of the file after each step. Most tests start from a hand-written file in a
// temporary folder; a Folder object points the program folder, the settings folder and the model
// there, and has to exist before the manager loads and until it has saved. A second manager is
// used to read back what the first one saved, so that the result comes from the file and not from
// memory. The later tests run the same steps on a file held in memory.
void WriteGroupFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// A file that is not there reads as "<missing>", which keeps it apart from an empty one.
std::string GroupFileText(const fs::path& path) { return os::ReadWholeFile(path).value_or("<missing>"); }

// A program and settings folder of its own and a model, for one test.
struct Folder {
    explicit Folder(uint8_t m = 0) : model(m)
    {
        // Both folders are the same directory here, so nothing has to be copied from one to the
        // other. A test that needs them apart sets the settings folder again afterwards.
        SetProgramFolder(dir.path());
        SetSettingsFolder(dir.path());
    }
    ~Folder()
    {
        // The destructor's body runs before its members are destroyed, so the folder settings are
        // cleared while the directory object still exists.
        SetProgramFolder({});
        SetSettingsFolder({});
    }
    fs::path operator/(const char* name) const { return dir / name; }
    testsupport::TempDir dir;
    ModelScope model;
};

// Gives the names in list order, which is also the order of the Group0, Group1 keys in a saved
// file.
std::vector<std::u16string> Names(ISGroupManager& m)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < m.GetGroupCount(); ++i)
        names.push_back(m.GetGroup(static_cast<unsigned>(i)).Name);
    return names;
}

TEST(GroupManager, GroupsFileEqualsTheGoldenFile)
{
    Folder folder;
    ISGroupManager m;
    m.LoadGroups();
    m.AddGroup() = SiteBase();
    m.AddGroup() = NamedLikeAKey();
    ASSERT_TRUE(m.SaveGroups()) << m.SaveError();
    // The comparison is byte for byte, so a change in key order, number format or line ends fails
    // here even if the groups still load correctly.
    EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini"), GroupFileText(DataFolder() / "HvKgroups.ini"));

    ISGroupManager again;
    again.LoadGroups();
    ASSERT_EQ(again.GetGroupCount(), 2);
    EXPECT_EQ(again.GetGroup(0), SiteBase());
    EXPECT_EQ(again.GetGroup(1), NamedLikeAKey());
    EXPECT_EQ(again.LoadProblem(), "");
}

TEST(GroupManager, FileFollowsTheModelAndTakesOverTheOldFile)
{
    // The two files differ in the group's name, so the name that loads tells which file was read.
    const std::string one = "[GroupStats]\r\nNumGroups=1\r\nGroup0=Old\r\n[Old]\r\n";
    const std::string other = "[GroupStats]\r\nNumGroups=1\r\nGroup0=K\r\n[K]\r\n";
    {
        Folder folder(0);
        WriteGroupFile(folder / "groups.ini", one);
        ISGroupManager m;
        m.LoadGroups();
        EXPECT_EQ(Names(m), std::vector<std::u16string>{u"Old"});
        // Taking over the old file moves it: the old name is gone and the bytes are unchanged
        // under the new one.
        EXPECT_FALSE(fs::exists(folder / "groups.ini"));
        EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini"), one);
    }
    {
        Folder folder(1);  // taken over as the HvK file, then not read
        WriteGroupFile(folder / "groups.ini", one);
        ISGroupManager m;
        m.LoadGroups();
        EXPECT_EQ(m.GetGroupCount(), 0);
        EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini"), one);
        EXPECT_EQ(GroupFileText(folder / "HvEgroups.ini"), "");  // created empty
    }
    {
        Folder folder(0);  // both there: the old one stays
        WriteGroupFile(folder / "groups.ini", one);
        WriteGroupFile(folder / "HvKgroups.ini", other);
        ISGroupManager m;
        m.LoadGroups();
        EXPECT_EQ(Names(m), std::vector<std::u16string>{u"K"});
        EXPECT_EQ(GroupFileText(folder / "groups.ini"), one);
    }
}

TEST(GroupManager, TheProgramFoldersFileIsCopiedOnceIntoTheSettingsFolder)
{
    const std::string one = "[GroupStats]\r\nNumGroups=1\r\nGroup0=Old\r\n[Old]\r\n";
    for (const char* oldName : {"HvKgroups.ini", "groups.ini"}) {
        SCOPED_TRACE(oldName);
        Folder program;
        testsupport::TempDir home;
        const fs::path settings = home / "orbelle";  // not made yet
        // This has to come after the Folder is built, as its constructor sets the settings folder
        // to the program's.
        SetSettingsFolder(settings);
        WriteGroupFile(program / oldName, one);
        ISGroupManager m;
        m.LoadGroups();
        EXPECT_EQ(Names(m), std::vector<std::u16string>{u"Old"});
        m.AddGroup().SetName(u"New");
        ASSERT_TRUE(m.SaveGroups()) << m.SaveError();
        EXPECT_EQ(GroupFileText(program / oldName), one);  // the program's folder is left alone
        // The program folder still holds its file with only "Old". Finding "New" as well shows
        // that the second load reads the settings folder's file and does not copy the old one over
        // it.
        ISGroupManager again;
        again.LoadGroups();
        EXPECT_EQ(Names(again), (std::vector<std::u16string>{u"Old", u"New"}));
    }
}

TEST(GroupManager, EmptyOrMissingFile)
{
    Folder folder;
    ISGroupManager m;
    m.LoadGroups();
    EXPECT_EQ(m.GetGroupCount(), 0);
    EXPECT_EQ(m.LoadProblem(), "");
    // An empty text and not "<missing>": loading creates the file when there is none, and this
    // does not count as a load problem.
    EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini"), "");
    ASSERT_TRUE(m.SaveGroups());
    EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini"), "[GroupStats]\r\nNumGroups=0\r\n");
}

TEST(GroupManager, ListOperations)
{
    Folder folder;
    WriteGroupFile(folder / "HvKgroups.ini",
              "[GroupStats]\r\nNumGroups=3\r\nGroup0=A\r\nGroup1=B\r\nGroup2=C\r\n[A]\r\n[B]\r\n[C]\r\n");
    ISGroupManager m;
    m.LoadGroups();
    ASSERT_EQ(Names(m), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    m.AddGroup().SetName(u"D");
    m.RemoveLastGroup();
    // Deleting outside the list, below or above, does nothing, whereas GetGroup throws for the
    // same index 3.
    m.DeleteGroup(-1);
    m.DeleteGroup(3);
    EXPECT_EQ(m.GetGroupCount(), 3);
    EXPECT_THROW(m.GetGroup(3), std::out_of_range);
    // C moves from index 2 to 1, so the save has to number it Group1 and drop the section of B
    // from the file.
    m.DeleteGroup(1);
    ASSERT_TRUE(m.SaveGroups());
    const std::string text = GroupFileText(folder / "HvKgroups.ini");
    EXPECT_EQ(text.substr(0, text.find("[A]")), "[GroupStats]\r\nNumGroups=2\r\nGroup0=A\r\nGroup1=C\r\n");
    EXPECT_LT(text.find("[A]"), text.find("[C]"));
    EXPECT_EQ(text.find("[B]"), std::string::npos);
}

TEST(GroupManager, NameWithoutSectionStillGivesAGroup)
{
    Folder folder;
    WriteGroupFile(folder / "HvKgroups.ini", "[GroupStats]\r\nNumGroups=1\r\nGroup0=Lost\r\n");
    ISGroupManager m;
    m.LoadGroups();
    ASSERT_EQ(m.GetGroupCount(), 1);
    // A listed name without a section is not damage: it gives a group with that name and the
    // defaults for everything else.
    ISGroup expected;
    expected.SetName(u"Lost");
    EXPECT_EQ(m.GetGroup(0), expected);
}

TEST(GroupManager, DamagedFileIsSetAsideNotOverwritten)
{
    // The last text needs the s suffix: without it the string would end at the NUL byte and the
    // damage would be lost.
    const std::string cases[] = {
        "[GroupStats]\r\nNumGroups=3\r\nGroup0=A\r\nGroup2=C\r\n[A]\r\n[C]\r\n",  // no Group1
        "[GroupStats]\r\nNumGroups=1\r\nGroup0=\r\n",
        "[GroupStats]\r\nNumGroups=-1\r\n",
        "[Other]\r\nKey=1\r\n",
        "[GroupStats]\r\nNumGroups=1\r\nGroup0=A\r\n\0[A]\r\n"s,
    };
    for (const std::string& original : cases) {
        SCOPED_TRACE(original);
        Folder folder;
        WriteGroupFile(folder / "HvKgroups.ini", original);
        ISGroupManager m;
        m.LoadGroups();
        // A damaged file gives no groups at all, not the part that could be read: the first text
        // names A and C with sections for both, yet neither is loaded.
        EXPECT_EQ(m.GetGroupCount(), 0);
        EXPECT_NE(m.LoadProblem(), "");
        EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini"), original);  // loading leaves it alone
        m.AddGroup().SetName(u"New");
        ASSERT_TRUE(m.SaveGroups()) << m.SaveError();
        // The original is set aside only now, by the save that replaces it, and under its full
        // name with ".damaged" added.
        EXPECT_EQ(GroupFileText(folder / "HvKgroups.ini.damaged"), original);
        EXPECT_NE(GroupFileText(folder / "HvKgroups.ini").find("Group0=New\r\n"), std::string::npos);
    }
}

TEST(GroupManager, NamesThatWouldBreakTheFile)
{
    Folder folder;
    ISGroupManager m;
    m.AddGroup().SetName(u"Base");
    // A name becomes both a section header and a value in the file, so brackets, "=", quotes and
    // line breaks are refused. The longest name allowed has 49 characters.
    const struct {
        std::u16string name;
        bool ok;
    } cases[] = {
        {u"Rover", true},
        {u"", false},
        {std::u16string(49, u'x'), true},
        {std::u16string(50, u'x'), false},
        {u"a[b", false},
        {u"a]b", false},
        {u"a=b", false},
        {u"\"q\"", false},
        {u"two\r\nlines", false},
        {u"Base", false},
        {u"base", true},  // sections match with case
    };
    // CheckGroupName returns the reason for refusing a name, or an empty text when it is fine. The
    // index is that of the group being renamed; with -1 no group is left out of the search for
    // duplicates, so "Base" is refused.
    for (const auto& c : cases)
        EXPECT_EQ(m.CheckGroupName(c.name, -1).empty(), c.ok);
    EXPECT_EQ(m.CheckGroupName(u"Base", 0), "");  // its own name

    // The save mends what the windows let through, so every group keeps its section.
    m.AddGroup().SetName(u"Base");
    // The quotes and brackets are taken out and the rest is kept, giving "Quoted x".
    m.AddGroup().SetName(u"\"Quoted\" [x]");
    m.AddGroup().SetName(u"");
    m.AddGroup().SetName(std::u16string(60, u'y').c_str());
    m.AddGroup().SetName(u"\u0416");  // "?" in the file, as is
    // Duplicates have to be found in the 8-bit form of the names. The two letters differ in
    // memory, but both would be written as [?], and the second group would read the first one's
    // section.
    m.AddGroup().SetName(u"\u0417");  // also "?": the same section
    ASSERT_TRUE(m.SaveGroups());
    ISGroupManager back;
    back.LoadGroups();
    EXPECT_EQ(Names(back), (std::vector<std::u16string>{u"Base", u"Base (2)", u"Quoted x", u"Configuration",
                                                       std::u16string(49, u'y'), u"?", u"? (2)"}));
    EXPECT_EQ(m.GetGroup(1).Name, u"Base (2)");  // the names in memory are those of the file
    // The suffix is added to the name in memory too, which keeps its Cyrillic letter, while the
    // file holds "? (2)".
    EXPECT_EQ(m.GetGroup(6).Name, u"\u0417 (2)");
}

TEST(GroupManager, FailedSaveKeepsTheOldFile)
{
    Folder folder;
    WriteGroupFile(folder / "HvKgroups.ini", "[GroupStats]\r\nNumGroups=0\r\n");
    ISGroupManager m;
    m.LoadGroups();
    m.AddGroup().SetName(u"A");
    fs::remove(folder / "HvKgroups.ini");
    // A directory of the same name makes the save fail when it tries to put the new file in place.
    // It is made after the load, so that only the save meets it.
    fs::create_directory(folder / "HvKgroups.ini");  // cannot be replaced by a file
    EXPECT_FALSE(m.SaveGroups());
    EXPECT_NE(m.SaveError(), "");
    EXPECT_TRUE(fs::is_directory(folder / "HvKgroups.ini"));
}

// Where the manager's groups file lies: in the program folder, or in memory.
struct GroupsInFolder {
    // Without bytes no file is written, which is the case of a first start.
    void Put(const std::optional<std::string>& bytes, const std::vector<std::string>& setAside)
    {
        if (bytes)
            WriteGroupFile(folder / "HvKgroups.ini", *bytes);
        for (size_t i = 0; i < setAside.size(); ++i)
            WriteGroupFile(folder.dir / AsideFile(i), setAside[i]);
    }
    std::optional<std::string> Bytes() const { return os::ReadWholeFile(folder / "HvKgroups.ini"); }
    std::vector<std::string> SetAside() const
    {
        std::vector<std::string> aside;
        // Reads the numbered files in turn and stops at the first number that is not there.
        while (auto bytes = os::ReadWholeFile(folder.dir / AsideFile(aside.size())))
            aside.push_back(*bytes);
        return aside;
    }
    ISGroupManager Manager() { return ISGroupManager(); }
    // The first file set aside has no number and the next ones count from 1: ".damaged",
    // ".damaged1", ".damaged2".
    static std::string AsideFile(size_t n) { return "HvKgroups.ini.damaged" + (n ? std::to_string(n) : ""); }
    Folder folder;
};

// Has the same functions as GroupsInFolder, as GroupsSession is a template that calls them by name
// on either one.
struct GroupsInMemory {
    void Put(const std::optional<std::string>& bytes, const std::vector<std::string>& setAside)
    {
        memory.file.bytes = bytes;
        memory.setAside = setAside;
    }
    std::optional<std::string> Bytes() const { return memory.file.bytes; }
    std::vector<std::string> SetAside() const { return memory.setAside; }
    // Each manager works on the same memory object, so a second one loads what the first one
    // saved, as it would from disk.
    ISGroupManager Manager() { return ISGroupManager(memory); }
    Folder folder;  // the program folder names the file in messages
    GroupsFileInMemory memory;
};

// What loading a groups file, saving it with a group more and loading it
// again show: messages, names and the files after each step.
template <class Where>
std::vector<std::string> GroupsSession(const std::optional<std::string>& text, const std::vector<std::string>& setAside)
{
    Where where;
    where.Put(text, setAside);
    std::vector<std::string> seen;
    const auto files = [&] {
        std::string all = where.Bytes().value_or("<no file>");
        for (const std::string& aside : where.SetAside())
            all += "\n<set aside>\n" + aside;
        return all;
    };
    // Each kind has a program folder of its own.
    const auto message = [&](std::string text) {
        // The folder's path differs between the two kinds and from run to run, so it is replaced
        // by a fixed word before the messages are compared.
        const std::string folder = where.folder.dir.path().string();
        if (const size_t at = text.find(folder); at != std::string::npos)
            text.replace(at, folder.size(), "<folder>");
        return text;
    };
    ISGroupManager m = where.Manager();
    m.LoadGroups();
    seen.push_back(message(m.LoadProblem()));
    for (const std::u16string& name : Names(m))
        seen.push_back(WideToAnsi(name));
    // Taken before the save, this shows whether loading alone changed or created a file.
    seen.push_back(files());
    m.AddGroup().SetName(u"New");
    seen.push_back(m.SaveGroups() ? "saved" : message(m.SaveError()));
    seen.push_back(files());
    ISGroupManager again = where.Manager();
    again.LoadGroups();
    seen.push_back(message(again.LoadProblem()) + " " + std::to_string(again.GetGroupCount()));
    return seen;
}

TEST(GroupManager, FileInMemoryLoadsAndSavesAsTheFile)
{
    // The rows with older files set aside check that a new one takes the next free place and
    // leaves those alone. The last row uses bytes such as 0x81 and 0x9D, which have no character
    // in Windows-1252 and still have to come through loading and saving the same way in both
    // kinds.
    const struct {
        std::optional<std::string> text;
        std::vector<std::string> setAside;
    } cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {GroupFileText(DataFolder() / "HvKgroups.ini"), {}},
        {"[GroupStats]\r\nNumGroups=1\r\nGroup0=A\r\n\0[A]\r\n"s, {}},
        {"[GroupStats]\r\nNumGroups=-1\r\n", {}},
        {"[GroupStats]\r\nNumGroups=2\r\nGroup0=A\r\n", {"older", "oldest"}},
        {"[Other]\r\nKey=1\r\n", {"older"}},
        {"[GroupStats]\nNumGroups=3\nGroup0=A\nGroup1=A\nGroup2=[B]\n[A]\nDesc=x\n[A]\nGroupType=2", {}},
        {"[GroupStats]\r\nNumGroups=2\r\nGroup0=\xE9\x81\r\nGroup1=New\r\n[\xE9\x81]\r\nDesc=\"\x9D\"\r\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupsSession<GroupsInMemory>(c.text, c.setAside), GroupsSession<GroupsInFolder>(c.text, c.setAside))
            << c.text.value_or("<no file>");
}

}  // namespace

namespace {

TEST(GroupManager, LoadSaveLoadKeepsEveryConfiguration)
{
    const std::string head = "[GroupStats]\r\nNumGroups=1\r\nGroup0=A\r\n";
    const std::string fileOn = "[A]\r\nFileLogEnabled=1\r\n";
    // Loads as Log{5, 1, 3, 2.5}, in the order message, trigger, port, period.
    const std::string log0 = "Log0Message=5\r\nLog0Port=3\r\nLog0Trigger=1\r\nLog0DataRate=2.5\r\n";
    // For fileLogs, {} means that the logs are not checked, while LogList{} demands an empty list:
    // with recording off, the log in the file is not loaded. In the row with two logs the second
    // has only a port, and its other fields load as 0.
    const struct {
        std::string text;
        std::optional<LogList> fileLogs;  // what the first load must give, where it matters
    } cases[] = {
        {head, {}},                                        // listed without its section
        {head + "[A]\r\nDesc=\"x\"\r\n", {}},              // no FileLogEnabled
        {head + "[A]\r\nFileLogEnabled=0\r\nFileLogGLONASS=0\r\n", {}},
        {head + "[A]\r\nFileLogEnabled=0\r\n" + log0 + "NumLogs=1\r\n", LogList{}},  // recording off
        {head + "[A]\r\nCom1CorrType=0\r\nLog0Message=5\r\nLog0Port=0\r\nNumLogs=1\r\n", {}},  // port off
        {head + "[A]\r\nRoverCom2CorrType=0\r\nLog0Message=28\r\nLog0Port=1\r\nNumLogs=1\r\n", {}},
        {head + fileOn + log0 + "Log1Port=3\r\nNumLogs=2\r\n", LogList{{5, 1, 3, 2.5}, {0, 0, 3, 0.0}}},
        {head + fileOn + "FileLogPtName=p\rq\r\nFileLogAntSN=\r\r\n", {}},  // lone CRs in values
        {head + "[A]\r\nDesc=\"a\rb\"\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ModelScope model(0);
        GroupsFileInMemory memory;
        memory.file.bytes = c.text;
        ISGroupManager first(memory);
        first.LoadGroups();
        // Odd but readable texts must not count as damage, as a damaged file would load no groups
        // and leave nothing to compare.
        ASSERT_EQ(first.LoadProblem(), "");
        ASSERT_EQ(first.GetGroupCount(), 1);
        if (c.fileLogs) {
            EXPECT_EQ(first.GetGroup(0).File.Logs, *c.fileLogs);
        }
        ASSERT_TRUE(first.SaveGroups()) << first.SaveError();
        ISGroupManager second(memory);
        second.LoadGroups();
        ASSERT_EQ(second.GetGroupCount(), 1);
        // The second load is compared with the first load, not with the text in the table: a save
        // may write the file differently, as long as it gives the same group.
        EXPECT_EQ(second.GetGroup(0), first.GetGroup(0)) << *memory.file.bytes;
    }
}

}  // namespace
