/*
 * Tests how exception texts are built and where they go. Each call of vBuildExceptionText returns
 * the text with a NUL and a severity letter behind it, and also passes the visible part to the
 * outputs chosen by the EXCEPT_* variables: a log file, the debugger output or the clipboard sink.
 * The option manager, the clipboard sink and the debug output sink are program-wide, so the
 * fixture and the recorders here install them for one test and reset them afterwards. The
 * variables must be set before the manager is rebuilt, since a later change has no effect.
 */
#include "indep/except/exctext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/os/debugout.h"
#include "testsupport/realdata.h"

namespace {

// Collects what reaches the debugger output while alive.
class RecordingOutput {
public:
    // The sink keeps a pointer to this object, so the recorder must stay in place while installed;
    // the destructor takes the sink out again.
    RecordingOutput() {
        os::SetDebugOutputSink([this](std::string_view piece) { pieces.emplace_back(piece); });
    }
    ~RecordingOutput() { os::SetDebugOutputSink(nullptr); }
    std::vector<std::string> pieces;
};

// Stands in for the clipboard and keeps the copied texts in order; a test has to register it with
// vSetClipboardSink.
class RecordingClipboard : public VXClipboardSink {
public:
    void CopyText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Sets the EXCEPT_* variables for one test and rebuilds the program-wide
// option manager from them; everything is put back afterwards.
class ExceptEnvironment : public ::testing::Test {
protected:
    // The variables go first, because the manager built on the next step takes its options from
    // the environment.
    void TearDown() override {
        for (const char* name : kNames)
            unsetenv(name);
        vDebugOptionManager() = VDebugOptionManager("EXCEPT");
        // The sink is a local of the test body and is already destroyed here, so the program must
        // not keep its address.
        vSetClipboardSink(nullptr);
    }
    // An argument left out unsets its variable, so nothing carries over from an earlier Set in the
    // same test.
    void Set(std::optional<std::string> options, std::optional<std::string> file = {},
             std::optional<std::string> dir = {}) {
        setOrClear("EXCEPT_OUTPUT_OPTIONS", options);
        setOrClear("EXCEPT_OUTPUT_FILENAME", file);
        setOrClear("EXCEPT_OUTPUT_DIRECTORY", dir);
        vDebugOptionManager() = VDebugOptionManager("EXCEPT");
    }
    // Unset and empty are kept apart because they mean different things: an unset options variable
    // selects the screen, an empty one selects nothing.
    static void setOrClear(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[] = {"EXCEPT_OUTPUT_OPTIONS", "EXCEPT_OUTPUT_FILENAME",
                                             "EXCEPT_OUTPUT_DIRECTORY"};
};

TEST(ExceptionTextTest, LayoutWithAndWithoutSourceFile) {
    std::string with = vBuildExceptionText("a/b.cpp", 17, "Pre: ", "Kind", 2);
    EXPECT_EQ(with, std::string("Pre: Kind\r\na/b.cpp - line 17\0W", 30));
    std::string without = vBuildExceptionText(nullptr, 17, "Pre: ", "Kind", 3);
    // Without a file name the line number 17 is dropped too, together with the line break: 9
    // characters plus the 2 of the marker.
    EXPECT_EQ(without, std::string("Pre: Kind\0I", 11));
    std::string bare = vBuildExceptionText(nullptr, 0, nullptr, nullptr, 1);
    EXPECT_EQ(bare, std::string("\0F", 2));
}

TEST(ExceptionTextTest, SeverityMarkers) {
    // Severity 5 is out of range and reads back as 1, the fatal one. The literal texts give 0,
    // since a marker counts only as a known letter in last place with the NUL directly before it:
    // 'Z' is unknown, "FF" puts the NUL one place too early, and a final NUL has no letter.
    struct Case {
        std::string text;
        int severity;
    } cases[] = {
        {vBuildExceptionText(nullptr, 0, "x", nullptr, 1), 1},
        {vBuildExceptionText(nullptr, 0, "x", nullptr, 2), 2},
        {vBuildExceptionText(nullptr, 0, "x", nullptr, 3), 3},
        {vBuildExceptionText(nullptr, 0, "x", nullptr, 5), 1},
        {"plain text", 0},
        {std::string("x\0Z", 3), 0},
        {std::string("x\0FF", 4), 0},
        {std::string("x\0", 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iGetExceptionSeverity(c.text), c.severity) << c.text;
}

TEST_F(ExceptEnvironment, OptionWordsAnyCaseAndBlanks) {
    struct Case {
        std::optional<std::string> value;
        // "gui" switches the screen on as well. Words must match whole, so "FILES" does not select
        // the file, and a value with no known word leaves even the screen off, unlike an unset
        // variable.
        bool console, file, screen, gui;
    } cases[] = {
        {"  file   Console  ", true, true, false, false},
        {"gui", false, false, true, true},
        {std::nullopt, false, false, true, false},
        {"nothing known here", false, false, false, false},
        {"", false, false, false, false},
        {"FILES CONSOLE", true, false, false, false},
    };
    for (const Case& c : cases) {
        Set(c.value);
        const VDebugOptionManager& m = vDebugOptionManager();
        SCOPED_TRACE(c.value.value_or("<unset>"));
        EXPECT_EQ(m.IsOptionSet(VDebugOptionManager::kConsole), c.console);
        EXPECT_EQ(m.IsOptionSet(VDebugOptionManager::kFile), c.file);
        EXPECT_EQ(m.IsOptionSet(VDebugOptionManager::kScreen), c.screen);
        EXPECT_EQ(m.IsOptionSet(VDebugOptionManager::kGui), c.gui);
        // A number that belongs to none of the four options reads as not set, whatever the
        // variable holds in these cases.
        EXPECT_FALSE(m.IsOptionSet(4));
    }
}

TEST_F(ExceptEnvironment, LogFilePathChoice) {
    // Order of choice: a named file wins over the directory, the directory comes next, and with
    // neither the default name is used as it stands.
    Set("FILE", "/x/my.log", "/y");
    EXPECT_EQ(vDebugOptionManager().GetLogFilePath("EXCEPT.LOG"), "/x/my.log");
    Set("FILE", std::nullopt, "/y");
    EXPECT_EQ(vDebugOptionManager().GetLogFilePath("EXCEPT.LOG"), "/y/EXCEPT.LOG");
    // The slash at the end is not doubled, and the default's own "some/dir/" is dropped so that
    // the file lands directly in the directory.
    Set("FILE", std::nullopt, "/y/");
    EXPECT_EQ(vDebugOptionManager().GetLogFilePath("some/dir/EXCEPT.LOG"), "/y/EXCEPT.LOG");
    Set("FILE");
    EXPECT_EQ(vDebugOptionManager().GetLogFilePath("EXCEPT.LOG"), "EXCEPT.LOG");
    // With no variable and no default there is nothing to build a path from, and the result is
    // empty.
    EXPECT_EQ(vDebugOptionManager().GetLogFilePath(nullptr), "");
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when text has the shape of pattern, where '9' stands for any digit.
bool hasShape(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the pattern accepts any digit; any other pattern character must match exactly.
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ExceptEnvironment, LogEntryFormat) {
    testsupport::TempDir dir;
    Set("FILE", std::nullopt, dir.path().string());
    vBuildExceptionText("src/x.cpp", 5, "Assertion Failed: ", "General", 1);
    vBuildExceptionText(nullptr, 0, "Second", nullptr, 2);
    std::string log = readAll(dir / "EXCEPT.LOG");
    // The text's own "\r\n" stays inside the entry, so the first text spans two lines.
    std::vector<std::string> lines = splitLines(log);
    ASSERT_EQ(lines.size(), 9u) << log;
    for (std::size_t first : {0u, 5u}) {
        EXPECT_EQ(lines[first], std::string(62, '*'));
        EXPECT_EQ(std::filesystem::path(lines[first + 1]).filename(), "indep_except_tests") << lines[first + 1];
        EXPECT_TRUE(std::filesystem::path(lines[first + 1]).is_absolute());
        EXPECT_TRUE(hasShape(lines[first + 2], "99/99/9999 99:99:99")) << lines[first + 2];
    }
    // getline removes just the '\n', so the '\r' of the text's own line break is still at the end.
    EXPECT_EQ(lines[3], "Assertion Failed: General\r");
    EXPECT_EQ(lines[4], "src/x.cpp - line 5");
    EXPECT_EQ(lines[8], "Second");
    EXPECT_EQ(log.back(), '\n');
}

TEST_F(ExceptEnvironment, LogFileGoesToNamedFileAndUnwritableIsSilent) {
    testsupport::TempDir dir;
    Set("file", (dir / "named.txt").string(), (dir / "ignored").string());
    vBuildExceptionText(nullptr, 0, "T", nullptr, 1);
    // The line break directly after T also shows that the NUL and the severity letter are not
    // written to the log.
    EXPECT_NE(readAll(dir / "named.txt").find("\nT\n"), std::string::npos);
    // The parent directories do not exist, so the log cannot be opened; reporting an exception
    // must not raise another one.
    Set("FILE", (dir / "no" / "such" / "dir.log").string());
    EXPECT_NO_THROW(vBuildExceptionText(nullptr, 0, "T", nullptr, 1));
}

TEST_F(ExceptEnvironment, NoLogWithoutFileOption) {
    testsupport::TempDir dir;
    Set("CONSOLE", std::nullopt, dir.path().string());
    RecordingOutput out;
    vBuildExceptionText(nullptr, 0, "Hello", nullptr, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "EXCEPT.LOG"));
    // The text arrives without its marker, followed by the line end as a piece of its own.
    EXPECT_THAT(out.pieces, ::testing::ElementsAre("Hello", "\n\r"));
}

TEST_F(ExceptEnvironment, ClipboardGetsTextWithoutMarker) {
    // With the variable unset the console option is off, which is why the debugger output stays
    // empty below while the clipboard still gets the text.
    Set(std::nullopt);
    RecordingClipboard clip;
    vSetClipboardSink(&clip);
    RecordingOutput out;
    vBuildExceptionText("f", 1, "P", "K", 1);
    EXPECT_THAT(clip.texts, ::testing::ElementsAre("PK\r\nf - line 1"));
    EXPECT_TRUE(out.pieces.empty());
}

// The options are the environment's when the program starts: a variable set
// while it runs does not start a log. Seen in a fresh process of this test.
TEST(ExceptOptionsAtStartTest, VariableSetAfterStartIsIgnored) {
    // A variable present from the start would be picked up by the child process and the test would
    // prove nothing.
    for (const char* name : {"EXCEPT_OUTPUT_OPTIONS", "EXCEPT_OUTPUT_FILENAME", "EXCEPT_OUTPUT_DIRECTORY"})
        if (std::getenv(name))
            GTEST_SKIP() << name << " is set for the whole run";
    // This style runs the test program afresh for the child, so its options come from the start of
    // that process and not from a manager rebuilt by an earlier test. Exit code 3 means that a log
    // was written, 0 that none was; the process number in the file name keeps parallel runs apart.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                              ("orbelle-late-except-" + std::to_string(getpid()) + ".log");
            setenv("EXCEPT_OUTPUT_OPTIONS", "FILE", 1);
            setenv("EXCEPT_OUTPUT_FILENAME", log.c_str(), 1);
            vBuildExceptionText(nullptr, 0, "Late", nullptr, 1);
            const bool logged = std::filesystem::exists(log);
            std::filesystem::remove(log);
            std::_Exit(logged ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// 151 characters split into 150 and 1, exactly 150 leave no empty second piece, and an empty text
// still sends the line end.
TEST(DebugOutputTest, PiecesOf150) {
    RecordingOutput out;
    vOutputDebugText(std::string(151, 'a'));
    EXPECT_THAT(out.pieces, ::testing::ElementsAre(std::string(150, 'a'), "a", "\n\r"));
    out.pieces.clear();
    vOutputDebugText(std::string(150, 'b'));
    EXPECT_THAT(out.pieces, ::testing::ElementsAre(std::string(150, 'b'), "\n\r"));
    out.pieces.clear();
    vOutputDebugText("");
    EXPECT_THAT(out.pieces, ::testing::ElementsAre("\n\r"));
}

}  // namespace
