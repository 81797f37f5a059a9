/*
 * Drives a registry store, a tree of keys holding typed values kept in one text file, through its
 * public calls and compares what comes back. Tests using the fixture start with an empty store in
 * a temporary folder; others seed the file by hand, hold the text in memory or let child processes
 * write it. Two helpers serve the comparisons: one counts how often a piece of work saves the
 * file, the other flattens a store into text, so that a memory store and a file store can be
 * matched after the same changes.
 */
#include "platform/os/registry.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/tests/child_process.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace {

using os::RegValue;

class RegistryTest : public ::testing::Test {
protected:
    // Must stay declared before store_: members are initialised in order of declaration, and the
    // store's path is built from this folder.
    testsupport::TempDir dir_;
    // The "cfg" folder does not exist yet, so the first SetValue of a test also shows that the
    // store makes the folders it needs.
    os::RegistryStore store_{dir_ / "cfg" / "registry.ini"};
};

TEST_F(RegistryTest, StoresTheThreeTypes) {
    // The explicit length keeps the leading zero byte; built from the literal alone, the string
    // would end there and be empty.
    const std::string bytes("\x00\x01\xff\x7f", 4);
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Orbelle", "ConfigType", RegValue::DWord(3)));
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Orbelle\\RFHList", "LastDoc",
                                RegValue::Text("/home/u/p1.ovb")));
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Orbelle", "Blob", RegValue::Binary(bytes)));

    EXPECT_EQ(store_.GetValue("Software\\Travek\\Orbelle", "ConfigType"), RegValue::DWord(3));
    EXPECT_EQ(store_.GetValue("Software\\Travek\\Orbelle\\RFHList", "LastDoc"),
              RegValue::Text("/home/u/p1.ovb"));
    EXPECT_EQ(store_.GetValue("Software\\Travek\\Orbelle", "Blob"), RegValue::Binary(bytes));
    // Four binary bytes read as a number with the lowest byte first: 00 01 ff 7f gives 0x7fff0100.
    EXPECT_EQ(store_.GetValue("Software\\Travek\\Orbelle", "Blob")->AsDWord(), 0x7fff0100u);
    // Three bytes are not a number, and neither is a text, even one of four characters that are
    // all digits: the type decides as well as the length.
    EXPECT_EQ(RegValue::Binary("abc").AsDWord(), std::nullopt);
    EXPECT_EQ(RegValue::Text("1234").AsDWord(), std::nullopt);
    EXPECT_EQ(store_.GetValue("Software\\Travek\\Orbelle", "Missing"), std::nullopt);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepFirstSpelling) {
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Orbelle 3.2\\", "Welcome", RegValue::DWord(1)));
    // Case, a doubled backslash and a trailing one make no difference to the path, so this
    // overwrites the value above instead of adding a second. The names listed below keep the
    // spelling of the first write.
    ASSERT_TRUE(store_.SetValue("SOFTWARE\\travek\\\\ORBELLE 3.2", "WELCOME", RegValue::DWord(0)));
    EXPECT_EQ(store_.GetValue("software\\Travek\\Orbelle 3.2", "welcome"), RegValue::DWord(0));
    EXPECT_EQ(store_.ValueNames("Software\\Travek\\Orbelle 3.2"),
              std::vector<std::string>{"Welcome"});
    EXPECT_EQ(store_.SubKeyNames("Software\\Travek"), std::vector<std::string>{"Orbelle 3.2"});
}

TEST_F(RegistryTest, KeysFormATree) {
    // Creating the deepest key creates its parents too, which is why Zuvex32 is listed under
    // Travek further down. It comes before Orbelle there because keys are listed in the order they
    // were made, not by alphabet.
    ASSERT_TRUE(store_.CreateKey("Software\\Travek\\Zuvex32\\Brand"));
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Orbelle", "CheckAlmanac", RegValue::DWord(1)));
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Orbelle\\RFHList", "RFHL1", RegValue::Text("a")));
    EXPECT_TRUE(store_.KeyExists("Software\\Travek"));
    EXPECT_TRUE(store_.KeyExists("software\\travek\\zuvex32\\brand"));
    // A path matches by whole key names; being the beginning of an existing path is not enough.
    EXPECT_FALSE(store_.KeyExists("Software\\Trav"));
    EXPECT_EQ(store_.SubKeyNames("Software\\Travek"),
              (std::vector<std::string>{"Zuvex32", "Orbelle"}));

    // Deleting a key takes its subkeys along and leaves its siblings alone.
    ASSERT_TRUE(store_.DeleteKey("Software\\Travek\\Orbelle"));
    EXPECT_FALSE(store_.KeyExists("Software\\Travek\\Orbelle\\RFHList"));
    EXPECT_TRUE(store_.KeyExists("Software\\Travek\\Zuvex32"));
    ASSERT_TRUE(store_.SetValue("A", "x", RegValue::DWord(1)));
    ASSERT_TRUE(store_.DeleteValue("a", "X"));
    EXPECT_EQ(store_.GetValue("A", "x"), std::nullopt);
    std::string error;
    // A path of backslashes alone names no key, so the write is refused and the reason is put into
    // the error text.
    EXPECT_FALSE(store_.SetValue("\\", "x", RegValue::DWord(1), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(RegistryTest, AwkwardNamesAndTextsSurviveTheFile) {
    const std::string key = "Software\\Odd [key]=;x";
    // These names carry characters the file's own syntax uses, outer spaces, a percent sequence
    // and nothing at all. Each value ends with its own name, so two names falling together in the
    // file, such as "@" and the empty one, would show as a wrong text on reading.
    const std::string names[] = {"Brand Index", "=", "[x]", ";semi", "#hash", " pad ", "%41", "@", ""};
    const std::string text = " lead\ttab\nline\r\xe9\xff 100% = ; trail ";
    for (const auto& n : names) ASSERT_TRUE(store_.SetValue(key, n, RegValue::Text(text + n)));
    for (const auto& n : names) EXPECT_EQ(store_.GetValue(key, n), RegValue::Text(text + n)) << n;
    // The file stays plain ASCII text with one value per line.
    std::string file = os::ReadWholeFile(store_.File()).value();
    // The tab, the carriage return and the bytes e9 and ff in the text must therefore reach the
    // file in an escaped form.
    for (unsigned char c : file) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

// The saves of the store's file that `work` makes: each writes a new file
// beside the old one, then renames it over.
int SavesDuring(const std::filesystem::path& file, const std::function<void()>& work) {
    // Without blocking, read fails once the queue is empty, and that ends the loop below; a
    // blocking descriptor would hang there.
    const int watch = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(watch, 0);
    // The folder is watched and not the file, since a rename puts a new file in its place. Only
    // creations are reported, so the rename itself is not counted a second time. The folder has to
    // exist by now.
    EXPECT_GE(inotify_add_watch(watch, file.parent_path().c_str(), IN_CREATE), 0);
    work();
    int saves = 0;
    alignas(inotify_event) char events[16 * 1024];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            // For registry.ini this counts new names beginning with ".registry.ini.", so other
            // files created in the folder do not raise the number.
            if (e->len && std::string(e->name).rfind("." + file.filename().string() + ".", 0) == 0) ++saves;
            // Records vary in length: a fixed header, then len bytes of padded name.
            p += sizeof(inotify_event) + e->len;
        }
    close(watch);
    return saves;
}

// Several values of a key written at once take one save and leave the file
// as writing them one by one does.
TEST_F(RegistryTest, AKeysValuesAreWrittenInOneSave) {
    const auto a = RegValue::Text("/p/a"), b = RegValue::Text("/p/b"), z = RegValue::Text("/p/z");
    os::RegistryStore seed(dir_ / "seed" / "registry.ini");
    ASSERT_TRUE(seed.SetValue("Other", "x", RegValue::DWord(1)));
    for (const auto& [name, value] : {std::pair{"File1", a}, {"File2", b}, {"File3", RegValue::Text("/p/c")}})
        ASSERT_TRUE(seed.SetValue("K", name, value));
    // The text each case starts from: Other with x, and K with File1 to File3 holding /p/a, /p/b
    // and /p/c.
    const std::string start = os::ReadWholeFile(seed.File()).value();
    struct Case {
        const char* what;
        const char* key;
        // Applied in order; a change without a value deletes the name.
        os::RegistryStore::ValueChanges changes;
        int saves;
    };
    // "file1" in lower case must hit File1, and deleting the absent File4 is no error. Zed is set
    // and then deleted in one list, so only File9 remains of that case. The last two cases change
    // nothing and must not touch the file at all.
    const Case cases[] = {
        {"shifted down, last deleted", "K", {{"file1", b}, {"File2", a}, {"File3", std::nullopt}, {"File4", std::nullopt}}, 1},
        {"added to a new key", "New\\Key", {{"File1", z}, {"File2", std::nullopt}, {"@", a}, {"", b}}, 1},
        {"set and deleted again", "K", {{"Zed", z}, {"Zed", std::nullopt}, {"File9", z}}, 1},
        {"deleted from a missing key", "Missing", {{"File1", std::nullopt}}, 0},
        {"the same values", "K", {{"File1", a}, {"File2", b}, {"File4", std::nullopt}}, 0},
    };
    os::RegistryStore oneByOne(dir_ / "one" / "registry.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go back to the same start before each case, so no case depends on the one
        // before. This plain write happens before the watch is set and is not counted as a save.
        for (const auto& file : {store_.File(), oneByOne.File()}) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary | std::ios::trunc) << start;
        }
        // The result of DeleteValue is not checked, because some cases delete names or keys that
        // are not there.
        for (const auto& [name, value] : c.changes) {
            if (value)
                ASSERT_TRUE(oneByOne.SetValue(c.key, name, *value));
            else
                oneByOne.DeleteValue(c.key, name);
        }
        EXPECT_EQ(SavesDuring(store_.File(), [&] { EXPECT_TRUE(store_.WriteValues(c.key, c.changes)); }), c.saves);
        // Compared byte for byte, so order and spelling must agree as well as the values.
        EXPECT_EQ(os::ReadWholeFile(store_.File()), os::ReadWholeFile(oneByOne.File()));
    }
    std::string error;
    EXPECT_FALSE(store_.WriteValues("\\", {{"x", a}}, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(RegistryTest, CrudiniReadsTheStore) {
    ASSERT_TRUE(store_.SetValue("Software\\Travek\\Nerabell v3\\ImportExport", "CurrentPath1",
                                RegValue::Text("/home/u/Field/")));
    int status = 0;
    // An independent INI reader must find the section and the name as they stand. It returns the
    // stored form, in which the text follows its type mark "sz:".
    std::string out = ostest::RunCommand("crudini --get " + store_.File().string() +
                                             " 'Software\\Travek\\Nerabell v3\\ImportExport'"
                                             " CurrentPath1",
                                         &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "sz:/home/u/Field/\n");
}

TEST_F(RegistryTest, HandEditsThatAreNotValuesAreSkipped) {
    std::filesystem::create_directories(store_.File().parent_path());
    // Only "ok" is a value. The others have no equals sign, no digits after dword, half a hex
    // byte, a number one above the 32-bit maximum of 4294967295, and no known type.
    std::ofstream(store_.File()) << "garbage line\n[K]\nok=dword:7\nbad=dword:x\nnohex=hex:1\n"
                                    "big=dword:4294967296\nother=whatever\n";
    EXPECT_EQ(store_.GetValue("K", "ok"), RegValue::DWord(7));
    EXPECT_EQ(store_.ValueNames("K"), std::vector<std::string>{"ok"});
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kPerChild = 200;
    auto writer = [&](char tag) {
        return ostest::StartChild([&, tag] {
            for (int i = 0; i < kPerChild; ++i) {
                std::string name = std::string(1, tag) + std::to_string(i);
                // An exception makes the child fail, which the parent sees; a gtest failure
                // recorded in a child process would not reach it.
                if (!store_.SetValue("Software\\Travek\\Race", name,
                                     RegValue::DWord(static_cast<uint32_t>(i))))
                    throw std::runtime_error("write failed");
            }
        });
    };
    // Both are started before either is waited for, so that their writes overlap.
    pid_t a = writer('a'), b = writer('b');
    ASSERT_TRUE(ostest::ChildSucceeded(a));
    ASSERT_TRUE(ostest::ChildSucceeded(b));
    auto names = store_.ValueNames("Software\\Travek\\Race");
    // If one process saved over the other's change from an older reading, names would be missing
    // from the 400, a0 to a199 and b0 to b199.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 2u * kPerChild);
    for (int i = 0; i < kPerChild; ++i) {
        EXPECT_EQ(store_.GetValue("Software\\Travek\\Race", "a" + std::to_string(i)),
                  RegValue::DWord(static_cast<uint32_t>(i)));
        EXPECT_EQ(store_.GetValue("Software\\Travek\\Race", "b" + std::to_string(i)),
                  RegValue::DWord(static_cast<uint32_t>(i)));
    }
}

// A store in memory reads its text as the file would be read, and its
// copies see each other's changes.
TEST(RegistryInMemory, ReadsLikeTheFileAndSharesChangesWithCopies) {
    os::RegistryStore store = os::RegistryStore::InMemory("garbage line\n[K]\nok=dword:7\nbad=dword:x\n");
    EXPECT_EQ(store.GetValue("K", "ok"), RegValue::DWord(7));
    EXPECT_EQ(store.ValueNames("K"), std::vector<std::string>{"ok"});
    // Taken before the change below, so seeing Sub through it proves shared contents and not a
    // copy of them.
    const os::RegistryStore copy = store;
    ASSERT_TRUE(store.SetValue("K\\Sub", "Name", RegValue::Text("a=b\n[c]")));
    EXPECT_EQ(copy.GetValue("K\\Sub", "Name"), RegValue::Text("a=b\n[c]"));
    EXPECT_EQ(copy.SubKeyNames("K"), std::vector<std::string>{"Sub"});
    EXPECT_TRUE(store.File().empty());
}

// Every key and value of a store, as its readers give them.
std::string Dump(const os::RegistryStore& store, const std::string& key = {}) {
    std::string out;
    for (const std::string& name : store.ValueNames(key)) {
        const auto value = store.GetValue(key, name);
        // Text and number are both written out, so a value that changed only its type still tends
        // to show; 0 stands where there is no number.
        out += key + "|" + name + "=" + (value ? value->data + "/" + std::to_string(value->AsDWord().value_or(0)) : "?") + "\n";
    }
    // The top level has an empty path, and its subkeys get no leading backslash.
    for (const std::string& sub : store.SubKeyNames(key))
        out += Dump(store, key.empty() ? sub : key + "\\" + sub);
    return out;
}

// The same changes leave a store in memory as they leave the file, from a
// text the file form does not give back as it stands (a repeated key in
// another case, a repeated value, spaces around names).
TEST_F(RegistryTest, MemoryStoreChangesLikeTheFile) {
    const std::string text =
        "[A]\n x = sz:1 \ny=dword:2\nX=sz:dup\n[a]\nz=sz:3\n[A\\B]\n@=sz:d\n[C%5cD]\nn=hex:00ff\n";
    std::filesystem::create_directories(store_.File().parent_path());
    ASSERT_TRUE(os::SaveFileAtomically(store_.File(), text));
    os::RegistryStore memory = os::RegistryStore::InMemory(text);
    // The steps build on each other: the key "a" is deleted only after values were changed in it
    // and below it.
    const std::vector<std::function<void(os::RegistryStore&)>> changes = {
        [](os::RegistryStore& s) { s.SetValue("a", "Y", RegValue::Text("new")); },
        [](os::RegistryStore& s) { s.SetValue("A\\B", "w", RegValue::DWord(9)); },
        [](os::RegistryStore& s) {
            s.WriteValues("c\\d", {{"n", std::nullopt}, {"m", RegValue::Binary("\x01")}, {"x", RegValue::Text(" t ")}});
        },
        [](os::RegistryStore& s) { s.DeleteValue("A", "x"); },
        [](os::RegistryStore& s) { s.CreateKey("E\\F"); },
        [](os::RegistryStore& s) { s.DeleteKey("a"); },
        [](os::RegistryStore& s) { s.SetValue("G", "%40", RegValue::Text("[x]")); },
    };
    // Has to hold before the first change, or the later comparisons would say nothing about the
    // changes.
    ASSERT_EQ(Dump(memory), Dump(store_));
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i](store_);
        changes[i](memory);
        EXPECT_EQ(Dump(memory), Dump(store_));
    }
}

TEST(RegistryLocation, UserStoreFollowsXdgConfigHome) {
    testsupport::TempDir dir;
    ostest::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", dir.path().c_str());
    EXPECT_EQ(os::UserRegistry().File(), dir.path() / "orbelle" / "registry.ini");
    // The XDG rules tell programs to ignore a relative path here, so the store falls back to
    // .config. Only that part of the path is checked, as the home folder depends on who runs the
    // test.
    env.Set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_NE(os::UserRegistry().File().string().find(".config/orbelle/registry.ini"),
              std::string::npos);
}

}  // namespace
