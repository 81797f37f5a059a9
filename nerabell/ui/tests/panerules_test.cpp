/*
 * Checks the rules a pane applies to names, rows and its stack of directories, without a window.
 * The filter and path tests run literal inputs through free functions, while the sort test builds
 * RowKeys by hand and orders them with SortState::Compare. The stack tests push fakes whose
 * reference count starts at 1, so 2 means the stack holds the object and 1 that it has let go.
 * IdleFolder adds idle work and writes its name to a shared log, which shows the order in which
 * the stack calls its entries.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "nerabell/ui/panefilter.h"
#include "nerabell/ui/panesort.h"
#include "nerabell/ui/panestack.h"
#include "nerabell/ui/tests/fakes.h"
#include "platform/com/bstr.h"

namespace {

using namespace nerabell;

TEST(PaneFilter, NamesAgainstPatternLists)
{
    // A name passes when one pattern of the semicolon-separated list matches all of it: "job.sta"
    // gets through on the second of three, and "r12.dat" fails "r?.dat" because the question mark
    // takes exactly one character.
    struct Case {
        const char16_t* name;
        const char16_t* patterns;
        bool passes;
    } cases[] = {
        {u"A.PDC", u"*.pdc", true},
        {u"b.txt", u"*.pdc", false},
        {u"README", u"*.*", true},      // no dot: matched as "README."
        {u"README", u"*.", true},
        {u"README", u"READ*", true},
        {u"job.sta", u"*.kin;*.sta;*.stx", true},
        {u"job.kix", u"*.kin;*.sta", false},
        {u"job.sta", u"*.kin;", false},  // an empty last pattern matches nothing here
        {u"r1.dat", u"r?.DAT", true},
        {u"r12.dat", u"r?.dat", false},
        {u"a.b.c", u"*.c", true},
        {u"abc", u"a*b*c*", true},
        {u"\u00e9t\u00e9.pdc", u"\u00c9T\u00c9.PDC", false},  // only a to z fold
        {u"x", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPatterns(c.name, c.patterns), c.passes)
            << com::WideToUtf8(c.name) << " against " << com::WideToUtf8(c.patterns);
}

TEST(PaneFilter, FilterPairsAndSelection)
{
    // Descriptions and patterns alternate between the bars. Semicolons do not split a pair, so
    // four patterns stay together in one entry.
    auto types = ParseFileTypes("Pellion Controller (*.sta, *.kin)|*.sta;*.kin;*.stx;*.kix|All Files (*.*)|*.*|");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].description, "Pellion Controller (*.sta, *.kin)");
    EXPECT_EQ(types[0].pattern, "*.sta;*.kin;*.stx;*.kix");
    EXPECT_EQ(types[1].pattern, "*.*");

    EXPECT_EQ(ParseFileTypes("Files|*.a").size(), 1u);        // the last bar may be missing
    EXPECT_EQ(ParseFileTypes("Files|*.a|Dangling").size(), 1u);  // a description without a bar ends it
    EXPECT_TRUE(ParseFileTypes("").empty());

    // An empty filter selects the first entry.
    EXPECT_EQ(FindFileType(types, ""), 0);
    EXPECT_EQ(FindFileType(types, "*.*"), 1);
    // Only the text before the first bar is looked up, so a whole filter string finds the entry of
    // its first pattern.
    EXPECT_EQ(FindFileType(types, "*.*|More|*.x|"), 1);
    EXPECT_EQ(FindFileType(types, "*.txt"), -1);
    // Only the first 24 characters take part: a longer pattern finds its
    // 24-character entry, never the full-length one.
    auto longTypes = ParseFileTypes("Full|*.sta;*.kin;*.stx;*.kix;*.abc|Cut|*.sta;*.kin;*.stx;*.kix;|");
    // Each group such as "*.sta;" has 6 characters, so the cut after 24 falls behind the fourth
    // semicolon and drops "*.abc". What remains equals the pattern of entry 1.
    EXPECT_EQ(FindFileType(longTypes, "*.sta;*.kin;*.stx;*.kix;*.abc"), 1);
}

TEST(PaneFilter, LongFiltersAreRefusedWithAMessage)
{
    // The limit itself is still accepted; an empty result means no refusal.
    EXPECT_FALSE(FilterRefusal(std::string(kMaxFilterChars, 'x')));
    auto refusal = FilterRefusal(std::string(kMaxFilterChars + 1, 'x'));
    ASSERT_TRUE(refusal);
    // The message has to name both the length given and the limit, so these literals must change
    // together with kMaxFilterChars.
    EXPECT_NE(refusal->find("501"), std::string::npos);
    EXPECT_NE(refusal->find("500"), std::string::npos);
}

RowKeys Dir(const char16_t* path, bool canMake)
{
    RowKeys k;
    k.directory = true;
    k.canMakeDirectory = canMake;
    k.path = path;
    return k;
}

RowKeys File(const char16_t* name, ULONG size, uint16_t day, int32_t attributes = 0, const char16_t* type = u"")
{
    RowKeys k;
    k.name = name;
    k.size = size;
    // SYSTEMTIME puts the day of the week before the day of the month, so the 0 fills that field
    // and the day comes fourth.
    k.modified = SYSTEMTIME{2024, 5, 0, day, 0, 0, 0, 0};
    k.attributes = attributes;
    k.type = type;
    return k;
}

std::vector<std::u16string> Sorted(std::vector<RowKeys> rows, const SortState& state)
{
    // Compare is three-way, and a negative result means that a comes first. The stable sort keeps
    // rows that compare equal in their input order, which makes the expected lists definite.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const RowKeys& a, const RowKeys& b) { return state.Compare(a, b) < 0; });
    std::vector<std::u16string> order;
    for (const auto& r : rows)
        order.push_back(r.directory ? r.path : r.name);
    return order;
}

TEST(PaneSort, OrdersByColumnAndClicks)
{
    const std::vector<RowKeys> rows = {
        File(u"beta.pdc", 300, 3, 0x20, u"PDC"), Dir(u"\\z\\fixed", false), File(u"Alpha.pdc", 100, 9, 0x1, u"pdc"),
        Dir(u"\\z\\Beta", true),                 File(u"gamma", 200, 1, 0x21, u"Data"), Dir(u"\\z\\alpha", true),
    };
    SortState state;
    using V = std::vector<std::u16string>;
    // Fresh pane: folders that take new folders first, by path; then files by name.
    EXPECT_EQ(Sorted(rows, state), (V{u"\\z\\alpha", u"\\z\\Beta", u"\\z\\fixed", u"Alpha.pdc", u"beta.pdc", u"gamma"}));

    // The reversal covers the whole list, so the files move ahead of the folders as well.
    state.Click(kSortName);  // the same column reverses
    EXPECT_EQ(Sorted(rows, state), (V{u"gamma", u"beta.pdc", u"Alpha.pdc", u"\\z\\fixed", u"\\z\\Beta", u"\\z\\alpha"}));
    state.Click(kSortName);
    // True does not mean backward: the cases below expect it after one click on a new column too,
    // where sizes run from 100 up to 300.
    EXPECT_TRUE(state.reverse);

    struct Case {
        int32_t column;
        // Equal types keep the order of the rows above, so beta.pdc stays before Alpha.pdc.
        V files;  // after a first click on the column
    } cases[] = {
        {kSortModified, {u"Alpha.pdc", u"beta.pdc", u"gamma"}},  // newest first
        {kSortSize, {u"Alpha.pdc", u"gamma", u"beta.pdc"}},
        {kSortType, {u"gamma", u"beta.pdc", u"Alpha.pdc"}},  // "Data" < "PDC" == "pdc"
        {kSortAttributes, {u"Alpha.pdc", u"beta.pdc", u"gamma"}},
    };
    for (const auto& c : cases) {
        // A new state for each case, because a second click on the same column would reverse it.
        SortState clicked;
        clicked.Click(c.column);
        EXPECT_TRUE(clicked.reverse) << c.column;
        auto order = Sorted(rows, clicked);
        // The three folders come first on each of these columns, so the files start at index 3; a
        // folder out of place would show up in this slice.
        EXPECT_EQ(V(order.begin() + 3, order.end()), c.files) << "column " << c.column;
    }
}

TEST(PaneSort, KeysReadFromObjectsCountMissingValuesAsEmpty)
{
    fakes::File file("Data.PDC", 4096);
    auto keys = ReadRowKeys(&file);
    EXPECT_FALSE(keys.directory);
    EXPECT_EQ(keys.name, u"Data.PDC");
    EXPECT_EQ(keys.size, 4096u);
    EXPECT_TRUE(keys.type.empty());          // GetTypeName fails
    EXPECT_EQ(keys.modified.wYear, 0);      // GetModifiedTime fails

    fakes::Directory folder;
    folder.flags = flags::kCanMakeDirectory;
    auto dirKeys = ReadRowKeys(&folder);
    EXPECT_TRUE(dirKeys.directory);
    EXPECT_TRUE(dirKeys.canMakeDirectory);
    EXPECT_TRUE(dirKeys.path.empty());  // GetPath fails
    // Back at 1, so ReadRowKeys has released each interface it queried.
    EXPECT_EQ(file.refs, 1u);
    EXPECT_EQ(folder.refs, 1u);
}

TEST(PaneStack, HoldsFiftyEntriesAndNamesItsPath)
{
    // One folder more than the stack takes. They are declared before the stack so that they
    // outlive it, and the vector is not resized, so the pushed addresses stay valid.
    std::vector<fakes::Directory> folders(kMaxStackEntries + 1);
    folders[0].name = "Devices";
    folders[1].name = "Corvale";
    DirectoryStack stack;
    com::Bstr path;
    EXPECT_EQ(stack.Path(path.Out()), E_FAIL);
    // Expected on a stack that is still empty, so the null argument must be noticed before the
    // missing entries are.
    EXPECT_EQ(stack.Path(nullptr), E_INVALIDARG);
    for (size_t i = 0; i < kMaxStackEntries; ++i)
        ASSERT_FALSE(stack.Push(&folders[i])) << i;
    // Push returns a message when it refuses and nothing when it accepts.
    auto refusal = stack.Push(&folders[kMaxStackEntries]);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("50"), std::string::npos);
    EXPECT_EQ(stack.Count(), kMaxStackEntries);
    EXPECT_EQ(folders[kMaxStackEntries].refs, 1u);  // the refused one is not held
    EXPECT_EQ(folders[0].refs, 2u);

    while (stack.Count() > 2)
        stack.Pop();
    ASSERT_EQ(stack.Path(path.Out()), S_OK);
    // The names run from the bottom entry up, each after a backslash.
    EXPECT_EQ(path.View(), u"\\Devices\\Corvale");
    // With two entries left, index 2 is just past the top and gives null.
    EXPECT_EQ(stack.At(2), nullptr);
    stack.Clear();
    EXPECT_EQ(folders[0].refs, 1u);
}

// A directory with idle work, counting its calls.
class IdleFolder final : public fakes::DirectoryBase<IDirectoryInfo>, public IIdle {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        // IIdle is a separate base with its own address, so it needs its own cast; FAKE_UNKNOWN
        // returns one pointer type and would not do here.
        if (riid == IID_IIdle)
            *object = static_cast<IIdle*>(this);
        else if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IDirectoryInfo)
            *object = static_cast<IDirectoryInfo*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetFlags(int32_t* f) override { return *f = 0, S_OK; }
    HRESULT Copy(ISystemInfo*) override { return E_NOTIMPL; }
    HRESULT OnIdle() override
    {
        ++calls;
        // The log is used unchecked, so it must be set before the first idle call.
        log->push_back(name);
        // Each S_OK uses up one unit of work. S_FALSE also passes SUCCEEDED, so a caller must
        // compare with S_OK to learn whether anything was done.
        return work > 0 ? (--work, S_OK) : S_FALSE;
    }
    ULONG refs = 1;
    int calls = 0;
    int work = 0;
    std::vector<std::string>* log = nullptr;
};

// Entries with idle work join the ring as they are pushed and leave it as
// they are popped; each idle call runs one of them, and the calls stop
// after a round in which none had work.
TEST(PaneStack, EntriesWithIdleWorkRunOneAtATime)
{
    std::vector<std::string> log;
    IdleFolder a, b;
    a.name = "a";
    b.name = "b";
    a.log = b.log = &log;
    fakes::Directory plain;
    DirectoryStack stack;
    EXPECT_FALSE(stack.Idle());  // nothing registered
    ASSERT_FALSE(stack.Push(&plain));
    ASSERT_FALSE(stack.Push(&a));
    ASSERT_FALSE(stack.Push(&b));
    a.work = 2;
    std::vector<bool> more;
    for (int i = 0; i < 7; ++i)
        more.push_back(stack.Idle());
    // Each new entry goes just after the cursor: b, then a, then the head.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "b", "a", "b"}));
    // Seven calls visit b, a, head, b, a, head, b. The head's two turns log nothing, which leaves
    // five names, and a had work in both full rounds, so the calls go on.
    EXPECT_EQ(more, (std::vector<bool>{true, true, true, true, true, true, true}));
    // A round with no work done ends the calls.
    log.clear();
    a.work = 0;
    more.clear();
    for (int i = 0; i < 2; ++i)
        more.push_back(stack.Idle());
    // The loop above ended with b opening the third round. Here a finds no work and the head
    // closes the round, so the second call returns false.
    EXPECT_EQ(more, (std::vector<bool>{true, false}));

    stack.Pop();  // b leaves the ring and is released
    EXPECT_EQ(b.refs, 1u);
    log.clear();
    // The ring is now a and the head, so four calls make two rounds and reach a twice.
    for (int i = 0; i < 4; ++i)
        stack.Idle();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
    stack.Clear();
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(plain.refs, 1u);
    log.clear();
    // Clear has emptied the ring as well as the stack, so no folder is called after its release.
    EXPECT_FALSE(stack.Idle());
    EXPECT_TRUE(log.empty());
}

TEST(PaneStack, PathComponents)
{
    using V = std::vector<std::u16string>;
    // After a single leading backslash the first component names the root and is dropped, so
    // "\Desktop\home\Data\" leaves home and Data. Empty components, as from a trailing backslash,
    // do not count.
    struct Case {
        const char16_t* path;
        V components;
    } cases[] = {
        {u"\\Devices\\Corvale", {u"Corvale"}},
        {u"\\Devices", {}},
        {u"\\Devices\\\\", {}},
        {u"", {}},
        {u"Corvale", {u"Corvale"}},                 // relative to the root
        {u"\\\\server\\share", {u"server", u"share"}},  // two backslashes: not from the root
        {u"\\Desktop\\home\\Data\\", {u"home", u"Data"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathComponentsBelowRoot(c.path), c.components) << com::WideToUtf8(c.path);

    // The limit is inclusive and counts UTF-16 units; one more brings a refusal.
    EXPECT_FALSE(PanePathRefusal(std::u16string(kMaxPanePathChars, u'a')));
    EXPECT_TRUE(PanePathRefusal(std::u16string(kMaxPanePathChars + 1, u'a')));
}

}  // namespace
