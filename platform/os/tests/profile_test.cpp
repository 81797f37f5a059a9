/*
 * Exercises the INI profile functions on a real file in a fresh folder for each test: matching
 * rules, edits that leave other lines alone, refused input, stores in memory, failed saves, and
 * sharing the file with the crudini program and with other processes. Tests put raw bytes in place
 * with Write and compare the raw bytes from Text, so neither step goes through the profile code
 * being tested.
 */
#include "platform/os/profile.h"

#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/tests/child_process.h"
#include "testsupport/realdata.h"

namespace {

// The INI path is only a name at first: no file exists until a test calls Write or a profile write
// creates it, which some tests rely on.
class ProfileTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call reads it.
    void Write(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    std::string Text() { return os::ReadWholeFile(ini_).value_or("<missing>"); }
    // Error output is joined to the result, so a failing crudini shows its message in the failed
    // comparison.
    std::string Crudini(const std::string& args, int* status) {
        return ostest::RunCommand("crudini " + args + " 2>&1", status);
    }

    // Must stay ahead of ini_, whose initializer uses it: members are initialized in the order
    // they are declared.
    testsupport::TempDir dir_;
    std::filesystem::path ini_ = dir_ / "TRELVUN.INI";
};

TEST_F(ProfileTest, ReadsWithWindowsMatchingRules) {
    Write("; settings\n"
          "top=outside any section\n"
          "[General]\n"
          "  DefaultDir =  /data/x  \n"
          "Quoted=\"  padded  \"\n"
          "Single='a'\n"
          "Half=\"open\n"
          "Empty=\n"
          "NoEquals\n"
          "dup=first\n"
          "DUP=second\n"
          "[general]\n"
          "Later=in a second section of the same name\n"
          "[ Time ]\n"
          "TIMEFORMAT=UTCTIME\n");
    // One pair of quotes, single or double, is taken off and protects the blanks inside it; a
    // quote without its partner stays in the value. "Empty=" has a value, the empty one, while a
    // line without "=" counts as having none and gives the default.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"GENERAL", "defaultdir", "/data/x"},
        {"general", "QUOTED", "  padded  "},
        {"General", "Single", "a"},
        {"General", "Half", "\"open"},
        {"General", "Empty", ""},
        {"General", "NoEquals", "dflt"},
        {"General", "Dup", "first"},
        {"General", "Later", "dflt"},  // only the first section of a name counts
        {"TIME", "timeformat", "UTCTIME"},
        {"", "top", "dflt"},
        {"Missing", "x", "dflt"},
    };
    // The default is passed with two trailing blanks and expected back without them.
    for (const auto& c : cases)
        EXPECT_EQ(os::GetPrivateProfileString(c.section, c.key, "dflt  ", ini_), c.expected)
            << c.section << "/" << c.key;
}

TEST_F(ProfileTest, IntegerUsesLeadingDigits) {
    Write("[N]\nplain=42\nneg=-7\nplus=+8\ntrail=12abc\nword=yes\nhex=0x10\n"
          "blank=\nspaces=  5 6\nbig=4294967297\nquoted=\"33\"\n");
    // Reading stops at the first character that is no digit, so "0x10" gives 0 and "5 6" gives 5.
    // Text without digits gives 0, but an empty value gives the default, 99. 4294967297 is 2^32 +
    // 1 and wraps to 1 in 32 bits. Quotes are removed before the digits are read.
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {{"plain", 42}, {"neg", -7},  {"plus", 8},    {"trail", 12},  {"word", 0},  {"hex", 0},
                 {"blank", 99}, {"spaces", 5}, {"big", 1},    {"quoted", 33}, {"missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(os::GetPrivateProfileInt("n", c.key, 99, ini_), c.expected) << c.key;
    EXPECT_EQ(os::GetPrivateProfileInt("N", "plain", 99, dir_ / "nofile.ini"), 99);
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLines) {
    Write("; keep this comment\r\n"
          "[GENERAL]\r\n"
          "Dir = /old   ; not a comment on Windows\r\n"
          "Other=1\r\n"
          "\r\n"
          "[TIME]\r\n"
          "TIMEZONE=3,-5.5\r\n");
    // The line is written anew with the caller's spelling of the key and no blanks round "=". The
    // text after ";" goes too, since it was part of the value.
    ASSERT_TRUE(os::WritePrivateProfileString("general", "DIR", "/new", ini_));
    // A new key goes after the section's last line that is not blank, so the blank line before
    // [TIME] still separates the two.
    ASSERT_TRUE(os::WritePrivateProfileString("General", "Added", "yes", ini_));
    // A new section goes at the end, set off by a blank line.
    ASSERT_TRUE(os::WritePrivateProfileString("PlanView", "Zoom", "2", ini_));
    EXPECT_EQ(Text(),
              "; keep this comment\r\n"
              "[GENERAL]\r\n"
              "Dir=/new\r\n"
              "Other=1\r\n"
              "Added=yes\r\n"
              "\r\n"
              "[TIME]\r\n"
              "TIMEZONE=3,-5.5\r\n"
              "\r\n"
              "[PlanView]\r\n"
              "Zoom=2\r\n");

    ASSERT_TRUE(os::DeletePrivateProfileKey("GENERAL", "other", ini_));
    // One of the two blank lines round the section goes with it, so a single one is left before
    // [PlanView].
    ASSERT_TRUE(os::DeletePrivateProfileSection("time", ini_));
    // Deleting from a section that does not exist counts as success and changes nothing.
    ASSERT_TRUE(os::DeletePrivateProfileKey("Nowhere", "x", ini_));
    EXPECT_EQ(Text(),
              "; keep this comment\r\n"
              "[GENERAL]\r\n"
              "Dir=/new\r\n"
              "Added=yes\r\n"
              "\r\n"
              "[PlanView]\r\n"
              "Zoom=2\r\n");
}

// Each line keeps its own ending, so writing one key leaves every other byte
// of a file with odd or mixed line ends as it was, however often it is written.
TEST_F(ProfileTest, WritingOneKeyKeepsEveryOtherLineByteForByte) {
    // Only the last CR before an LF belongs to the line end; one before it is part of the value.
    // So when a key is added after "x=1\r", a bare LF would turn that CR into half of a line end
    // and change x. The line gets CR LF instead, even in an LF file, while the new line follows
    // the file's own LF.
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"CR CR LF line", "[A]\r\nx=1\r\r\nk=0\r\n", "[A]\r\nx=1\r\r\nk=5\r\n"},
        {"CR CR LF in an LF file", "[A]\nx=1\r\r\nk=0\n", "[A]\nx=1\r\r\nk=5\n"},
        {"CRLF lines in an LF file", "[A]\nx=1\r\nk=0\r\n", "[A]\nx=1\r\nk=5\r\n"},
        {"no line end at the end", "[A]\r\nk=0\r\n[B]\r\ny=2", "[A]\r\nk=5\r\n[B]\r\ny=2"},
        {"added key after a last line without end", "[A]\r\nx=1", "[A]\r\nx=1\r\nk=5\r\n"},
        // The CR stays part of x's value, as read before.
        {"added key after a lone CR at the end", "[A]\nx=1\r", "[A]\nx=1\r\r\nk=5\n"},
        {"added key after a lone CR at the end, CRLF file", "[A]\r\nx=1\r", "[A]\r\nx=1\r\r\nk=5\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.before);
        const std::string x = os::GetPrivateProfileString("A", "x", "", ini_);
        // The repeats would show an edit that adds or drops a line end character each time.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(os::WritePrivateProfileString("A", "k", "5", ini_));
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(os::GetPrivateProfileString("A", "x", "", ini_), x);
    }
}

// Setting a key to the value it has saves nothing (a save is a synced
// write, and a start sets many settings to what they are); any change saves.
TEST_F(ProfileTest, OnlyAChangedTextIsSaved) {
    Write("[S]\nA=1\nB=2\n");
    // A save puts a new file in the old one's place, so the inode number tells a save from no save
    // even when the bytes are the same.
    auto inode = [&] {
        struct stat st {};
        return ::stat(ini_.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t first = inode();
    ASSERT_TRUE(os::WritePrivateProfileString("S", "A", "1", ini_));
    ASSERT_TRUE(os::WritePrivateProfileStrings({{"S", "A", "1"}, {"S", "B", "2"}}, ini_));
    // Deleting a key that is not there is no change either, and still succeeds.
    ASSERT_TRUE(os::DeletePrivateProfileKey("S", "C", ini_));
    EXPECT_EQ(inode(), first) << "the same file, never replaced";
    ASSERT_TRUE(os::WritePrivateProfileString("S", "A", "3", ini_));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(Text(), "[S]\nA=3\nB=2\n");
}

TEST_F(ProfileTest, RefusesWhatOneLineCannotHold) {
    std::string error;
    EXPECT_FALSE(os::WritePrivateProfileString("S", "K", "two\nlines", ini_, &error));
    EXPECT_NE(error.find("one line"), std::string::npos);
    // Written out, this would be "a=b=v", which reads back as key "a" with value "b=v". In the
    // next case the "]" would end the section name early.
    EXPECT_FALSE(os::WritePrivateProfileString("S", "a=b", "v", ini_));
    EXPECT_FALSE(os::WritePrivateProfileString("S]", "k", "v", ini_));
    EXPECT_FALSE(os::WritePrivateProfileString("S", "", "v", ini_));
    // A refused write must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(ini_));
}

TEST_F(ProfileTest, AStoreInMemoryReadsAndWritesAsTheFile) {
    // The same text and the same writes, once in a file and once in memory:
    // every read agrees, the refusals too, and the memory store touches no file.
    const std::string text = "[General]\r\nQuoted=\"  q  \"\r\nA=1\r\n[general]\r\nA=2\r\nlast=\r";
    Write(text);
    os::ProfileStore file(ini_);
    os::ProfileStore memory = os::ProfileStore::InMemory(text);
    // The section name occurs twice in the text, and writes go to the first one. "a" becomes 3
    // there while A=2 in the second stays unseen, and "last", present only in the second, is added
    // to the first.
    const std::vector<os::ProfileEntry> writes = {{"general", "a", "3"}, {"New", "k", "v"}, {"General", "last", "x"}};
    std::string error;
    EXPECT_FALSE(memory.WriteStrings({{"S", "K", "two\nlines"}}, &error));
    EXPECT_NE(error.find("one line"), std::string::npos);
    ASSERT_TRUE(file.WriteStrings(writes));
    os::ProfileStore shared = memory;  // copies share the text
    // The writes go through the copy but the reads below use the original, so they agree with the
    // file only if both share one text.
    ASSERT_TRUE(shared.WriteStrings(writes));
    const std::pair<const char*, const char*> reads[] = {
        {"GENERAL", "quoted"}, {"General", "A"}, {"new", "K"}, {"General", "Last"}, {"Missing", "x"}, {"General", "none"}};
    for (const auto& [section, key] : reads)
        EXPECT_EQ(memory.GetValue(section, key), file.GetValue(section, key)) << section << "/" << key;
    EXPECT_EQ(memory.GetValue("General", "A"), "3");
    // The one entry is the INI file of the file store.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(ProfileTest, FailedSaveReportsAndLeavesNoTemporaryFile) {
    // A folder where the file should be: the rename fails even for root.
    std::filesystem::create_directory(ini_);
    std::string error;
    EXPECT_FALSE(os::SaveFileAtomically(ini_, "[A]\nk=1\n", &error));
    EXPECT_NE(error.find("Cannot save"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(ini_));
    // The one entry is the folder in the way; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(os::WritePrivateProfileString("A", "k", "2", ini_, &error));
}

TEST_F(ProfileTest, CrudiniReadsWhatWeWrite) {
    ASSERT_TRUE(os::WritePrivateProfileString("COMMUNICATION", "Speed", "19200", ini_));
    ASSERT_TRUE(os::WritePrivateProfileString("DIRECTORIES", "AlmanacPath", "/home/u/alm", ini_));
    // The section was first written in capitals, so this key must join it there: crudini is asked
    // for it under the capital name.
    ASSERT_TRUE(os::WritePrivateProfileString("communication", "PCPORT", "2", ini_));
    int status = 0;
    EXPECT_EQ(Crudini("--get " + ini_.string() + " COMMUNICATION Speed", &status), "19200\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Crudini("--get " + ini_.string() + " DIRECTORIES AlmanacPath", &status),
              "/home/u/alm\n");
    EXPECT_EQ(Crudini("--get " + ini_.string() + " COMMUNICATION PcPort", &status), "2\n");
}

TEST_F(ProfileTest, WeReadWhatCrudiniWrites) {
    Write("[TIME]\nTIMEFORMAT=GPS\n");
    int status = 0;
    Crudini("--set " + ini_.string() + " TIME TIMEFORMAT LOCALTIME", &status);
    ASSERT_EQ(status, 0);
    // This section is not in the file yet, so crudini's own way of adding one is read back too.
    Crudini("--set " + ini_.string() + " Download Folder /srv/rx", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(os::GetPrivateProfileString("time", "timeformat", "", ini_), "LOCALTIME");
    EXPECT_EQ(os::GetPrivateProfileString("DOWNLOAD", "FOLDER", "", ini_), "/srv/rx");
}

TEST_F(ProfileTest, OneProcessWritesAnotherReads) {
    // A test failure recorded in the child would stay in its memory, so the body throws instead;
    // the parent then sees exit status 1.
    pid_t child = ostest::StartChild([&] {
        if (!os::WritePrivateProfileString("GENERAL", "FromChild", "41", ini_))
            throw std::runtime_error("write failed");
    });
    ASSERT_TRUE(ostest::ChildSucceeded(child));
    EXPECT_EQ(os::GetPrivateProfileInt("general", "fromchild", 0, ini_), 41);
}

// Each write reads the text, changes one key and replaces the whole file. If two processes could
// overlap between the read and the replacement, the later save would drop the other's key.
TEST_F(ProfileTest, ConcurrentWritersKeepEveryKey) {
    auto writer = [&](const std::string& prefix) {
        return ostest::StartChild([&, prefix] {
            for (int i = 0; i < 50; ++i)
                if (!os::WritePrivateProfileString("S", prefix + std::to_string(i),
                                                   std::to_string(i), ini_))
                    throw std::runtime_error("write failed");
        });
    };
    // Both start before either is waited for, so that their writes can overlap.
    pid_t a = writer("a"), b = writer("b");
    ASSERT_TRUE(ostest::ChildSucceeded(a));
    ASSERT_TRUE(ostest::ChildSucceeded(b));
    for (int i = 0; i < 50; ++i) {
        // The default is -1 because 0 is a value the writers store; with 0, a lost first key would
        // pass unnoticed.
        EXPECT_EQ(os::GetPrivateProfileInt("S", "a" + std::to_string(i), -1, ini_), i);
        EXPECT_EQ(os::GetPrivateProfileInt("S", "b" + std::to_string(i), -1, ini_), i);
    }
}

}  // namespace
