/*
 * Runs the download engine against a simulated receiver and checks what an ending leaves behind:
 * state and error, the texts for the user, the files in the folder and the commands the receiver
 * heard. A typical test makes a temporary folder and a socket link, puts a file on the simulated
 * card and calls RunToEnd, which starts the engine, waits for an ended state and joins. Time comes
 * from the link's manual clock, so time-outs do not depend on the machine. Where a receiver has
 * been sent commands, they are read after WaitQuiet, because it may still be reading when the
 * engine has ended.
 */
#include "lissomar/core/download.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "lissomar/core/strings.h"
#include "lissomar/tests/linkfixture.h"

namespace lissomar {
namespace {

namespace fs = std::filesystem;
using testing::SimHvReceiver;
using testing::SocketLink;

// A fresh folder for each object, named by process id and a running number, so that a test can use
// several in a loop without meeting old files. It is removed with its content when the object
// goes.
struct Folder {
    Folder() {
        path = fs::temp_directory_path() / ("lissomar-dl-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path))
            out.push_back(e.path().filename().string());
        return out;
    }
    fs::path path;
    static inline int n = 0;
};

// Reads in binary, since the test files hold arbitrary byte values. The file has to exist, because
// its size sets the length of the result.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::error_code ec;
    std::string bytes(fs::file_size(p, ec), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The same length and seed give the same bytes on each run. Varied bytes make a lost, repeated or
// misplaced block show up in a comparison, which a file of one repeated character would not.
std::string Pattern(size_t n, uint32_t seed = 7) {
    std::string s(n, '\0');
    std::mt19937 r(seed);
    for (char& c : s)
        c = static_cast<char>(r());
    return s;
}

// The window's side of a wait: the process clock, no deadline.
DownloadState WaitForEnd(DownloadEngine& engine, const std::function<bool(const DownloadState&)>& done) {
    transport::WaitContext window;
    return engine.WaitUntil(done, window, transport::Deadline::Never());
}

// Join comes before the return, so the engine is done with the link and the folder when the caller
// inspects or destroys them.
DownloadState RunToEnd(DownloadEngine& engine, ReceiverLink& link, const std::string& folder, const std::string& name) {
    engine.Start(link, folder, name);
    DownloadState end = WaitForEnd(engine, [](const DownloadState& s) { return s.Ended(); });
    engine.Join();
    return end;
}

// The window's wait for an ending is the session's: it ends at the
// deadline, at the cancel or when the window's idle work says so, with the
// state as it stands, and runs the idle work while it waits.
TEST(DownloadEngine, TheWindowsWaitForAnEndingHasADeadlineAndACancel) {
    struct Case {
        const char* what;
        bool cancel;
        int idleResult;
        // The exact time the wait may take on the manual clock: the full 5 seconds, nothing at
        // all, or the one slice that passes before the idle work ends the wait.
        std::chrono::milliseconds waited;
    } cases[] = {
        {"deadline", false, 0, std::chrono::seconds(5)},
        {"cancel", true, 0, std::chrono::milliseconds(0)},
        {"the window closes", false, -1, transport::kSlice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadEngine engine;  // never started: it never ends
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        int idles = 0;
        // Counts the call and then returns the case's result: 0 lets the wait go on and -1 ends
        // it.
        waits.SetIdle([&] { return ++idles, c.idleResult; });
        if (c.cancel)
            waits.Cancel();
        const auto start = clock.Monotonic();
        const DownloadState s =
            engine.WaitUntil([](const DownloadState& st) { return st.Ended(); }, waits, waits.After(std::chrono::seconds(5)));
        EXPECT_FALSE(s.Ended());
        EXPECT_EQ(clock.Monotonic() - start, c.waited);
        // A wait cancelled beforehand ends before any idle work; in the other two cases the idle
        // work must have run.
        EXPECT_EQ(idles > 0, !c.cancel);
    }
}

// The sizes sit at the edges of the blocks: 1024 fills one block exactly, 1025 leaves one byte for
// a second, 5000 in blocks of 2048 ends with 904, 3000 in blocks of 512 ends with 440, and 1 is a
// single short block.
TEST(DownloadEngine, BlocksOfAnySizeGiveTheWholeFile) {
    struct Case {
        size_t fileSize, blockSize;
    } cases[] = {{1024, 1024}, {1025, 1024}, {5000, 2048}, {3000, 512}, {1, 1024}};
    for (const auto& c : cases) {
        Folder folder;
        SocketLink s({.blockSize = c.blockSize});
        const std::string bytes = Pattern(c.fileSize);
        s.sim->AddCardFile("LOG1.GPS", bytes);
        DownloadEngine engine;
        DownloadState end = RunToEnd(engine, s.link, folder.path.string(), "LOG1.GPS");
        EXPECT_EQ(end.state, kFinished) << c.fileSize << "/" << c.blockSize;
        EXPECT_EQ(end.error, kNoError);
        EXPECT_EQ(end.percent, 100);
        EXPECT_EQ(end.status, u"Finished success!");
        EXPECT_EQ(ReadFile(folder.path / "LOG1.GPS"), bytes) << c.fileSize << "/" << c.blockSize;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"LOG1.GPS"}) << "no temporary file is left";
        s.sim->WaitQuiet();
        const auto heard = s.sim->Commands();
        // The order matters: logging is closed and the file chosen before its header and content
        // are asked for, and a bare "currentfile" comes last to drop the choice.
        const std::vector<std::string> expected{"logfile close", "currentfile LOG1.GPS", "log filehdrb",
                                                "log filetransferb", "currentfile"};
        EXPECT_EQ(heard, expected);
    }
}

// On the manual clock: time passes only while the receiver is silent, so no
// budget of the engine depends on how fast this machine moves the bytes.
TEST(DownloadEngine, FiftyMillionBytesArriveWholeWithRisingProgress) {
    // What the commands and pauses around a transfer cost on the clock.
    std::chrono::steady_clock::duration around;
    {
        // A small file measures the fixed cost. Each link has its own manual clock, so the two
        // readings can be compared, and the large file must cost exactly the same.
        Folder folder;
        SocketLink s({});
        s.sim->AddCardFile("SMALL.GPS", Pattern(1000));
        DownloadEngine engine;
        ASSERT_EQ(RunToEnd(engine, s.link, folder.path.string(), "SMALL.GPS").error, kNoError);
        around = s.clock.Monotonic().time_since_epoch();
    }
    Folder folder;
    SocketLink s({});
    const std::string bytes = Pattern(50'000'000);
    s.sim->AddCardFile("BIG.GPS", bytes);
    DownloadEngine engine;
    engine.Start(s.link, folder.path.string(), "BIG.GPS");
    std::vector<int32_t> seen;
    // The condition doubles as a recorder: it notes the percentage whenever it differs from the
    // last one seen, so `seen` is the course of the progress without repeats.
    DownloadState end = WaitForEnd(engine, [&](const DownloadState& st) {
        if (seen.empty() || seen.back() != st.percent)
            seen.push_back(st.percent);
        return st.Ended();
    });
    engine.Join();
    ASSERT_EQ(end.state, kFinished);
    ASSERT_EQ(end.error, kNoError) << end.message;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    EXPECT_GT(seen.size(), 10u) << "progress was seen on the way";
    EXPECT_EQ(end.written, 50'000'000u);
    EXPECT_EQ(s.clock.Monotonic().time_since_epoch(), around) << "the clock stood still during the transfer";
    // Compared with == inside EXPECT_TRUE so that a failure does not print fifty million bytes.
    EXPECT_TRUE(ReadFile(folder.path / "BIG.GPS") == bytes);
}

// Limits the size of files this process writes, for as long as it lives.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        previous = ::signal(SIGXFSZ, SIG_IGN);  // a write beyond it then fails with EFBIG
        // Just the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        rlimit r = old;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit goes back before the signal handler, the reverse of the constructor, so there is
    // no moment when the limit is low and the signal would end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    sighandler_t previous;
};

TEST(DownloadEngine, EveryEndingSaysWhatHappenedAndLeavesNoPartialFile) {
    struct Case {
        const char* what;
        std::string file;      // on the card ("" : none)
        SimHvReceiver::Setup setup;
        bool folderMissing = false;
        // The number of blocks after which the cancel is asked for; -1 means no cancel. A
        // sizeLimit of 0 likewise means no limit.
        long cancelAfter = -1;
        rlim_t sizeLimit = 0;
        int32_t state, error;
        const char16_t* status;
        const char* message;   // the box's first words ("" : none)
        // The last two commands joined by "|". Endings before the transfer began show the header
        // request; those after it show "unlogall", which stops the receiver's sending. Both finish
        // with the bare "currentfile".
        const char* lastCommands;
    } cases[] = {
        {"no header", "", {}, false, -1, 0, kFinished, kNoHeader, u"Error: Failed to read log.", "",
         "log filehdrb|currentfile"},
        {"empty file", "0", {}, false, -1, 0, kFinished, kEmptyFile, u"Error: Tried to download empty log.",
         "Log File appears empty?", "log filehdrb|currentfile"},
        {"no local file", "9000", {}, true, -1, 0, kFinished, kNoLocalFile,
         u"Error: Can't open destination file for writting.", "", "log filehdrb|currentfile"},
        {"cancel", "20000", {}, false, 3, 0, kCancelled, kNoError, u"Cancelling file download. Please wait...", "",
         "unlogall|currentfile"},
        {"write error", "20000", {}, false, -1, 4096, kFinished, kWriteFailed, u"Finished Error!",
         "File write error.", "unlogall|currentfile"},
        {"time-out", "20000", {.blocksBeforeQuiet = 5}, false, -1, 0, kFinished, kTimedOut,
         u"Error: Timeout while trying to read log!", "Timeout encountered.", "unlogall|currentfile"},
        {"lost block", "20000", {.mischief = {.drop = 0.3, .seed = 3}}, false, -1, 0, kFinished, kOutOfOrder,
         u"Error: The receiver sent the file out of order.", "The receiver sent block", "unlogall|currentfile"},
        {"repeated block", "20000", {.mischief = {.duplicate = 0.5, .seed = 3}}, false, -1, 0, kFinished,
         kOutOfOrder, u"Error: The receiver sent the file out of order.", "The receiver sent block",
         "unlogall|currentfile"},
        {"block beyond the size", "3000", {.headerSize = 1500}, false, -1, 0, kFinished, kOutOfOrder,
         u"Error: The receiver sent the file out of order.", "The receiver sent block 1 where block 1 was expected, "
         "or more bytes than the file holds.", "unlogall|currentfile"},
    };
    // Not const, because the cancel case adds its callback to the setup.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        // Declared before the link, so it outlives the simulator whose callback refers to it.
        DownloadEngine engine;
        if (c.cancelAfter >= 0) {
            c.setup.callAfterBlocks = c.cancelAfter;
            // The cancel comes from the simulator itself after three blocks, so it lands in the
            // middle of the transfer on each run.
            c.setup.call = [&engine] { engine.RequestCancel(); };
        }
        SocketLink s(c.setup);
        // An empty text puts no file on the card, so there is no header to read; "0" puts an empty
        // file there. The two end with different errors.
        if (!c.file.empty())
            s.sim->AddCardFile("F.GPS", Pattern(std::stoul(c.file)));
        // An older file of that name must survive a failed download.
        std::ofstream(folder.path / "F.GPS") << "older";
        const std::string target = c.folderMissing ? (folder.path / "missing").string() : folder.path.string();
        DownloadState end;
        {
            // The limit covers the download alone, so that other writes of the process are not cut
            // off by it.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            end = RunToEnd(engine, s.link, target, "F.GPS");
        }
        EXPECT_EQ(end.state, c.state);
        EXPECT_EQ(end.error, c.error);
        EXPECT_EQ(end.status, c.status);
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // test of the first words.
        EXPECT_EQ(end.message.rfind(c.message, 0), 0u) << end.message;
        EXPECT_EQ(ReadFile(folder.path / "F.GPS"), "older");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"F.GPS"}) << "no temporary file is left";
        s.sim->WaitQuiet();  // it has read the last commands sent
        const auto heard = s.sim->Commands();
        // Guards the index size() - 2 in the next check.
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[heard.size() - 2] + "|" + heard.back(), c.lastCommands);
    }
}

// Every byte came but the file cannot take its name (a folder of that name
// is in the way): a failure, not a success with no file.
TEST(DownloadEngine, AFileThatCannotTakeItsNameIsAFailure) {
    Folder folder;
    SocketLink s({});
    s.sim->AddCardFile("F.GPS", Pattern(3000));
    // A folder that is not empty cannot be replaced by renaming a file onto it, so the last step
    // of the download fails after the transfer has succeeded.
    fs::create_directories(folder.path / "F.GPS" / "kept");
    DownloadEngine engine;
    DownloadState end = RunToEnd(engine, s.link, folder.path.string(), "F.GPS");
    EXPECT_EQ(end.state, kFinished);
    EXPECT_EQ(end.error, kWriteFailed);
    EXPECT_EQ(end.status, u"Finished Error!");
    EXPECT_EQ(end.message.rfind("File write error.", 0), 0u) << end.message;
    // All 3000 bytes are reported as written, which places the failure at the naming and not at
    // the writing.
    EXPECT_NE(end.message.find("Bytes Written: 3000"), std::string::npos) << end.message;
    EXPECT_TRUE(fs::is_directory(folder.path / "F.GPS" / "kept"));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"F.GPS"}) << "no temporary file is left";
    s.sim->WaitQuiet();
    EXPECT_EQ(s.sim->Commands().back(), "currentfile");
}

// The first name would lead out of the folder, the second holds a line break that would make the
// rest a command of its own, and the third is empty. All three are refused before the receiver is
// spoken to.
TEST(DownloadEngine, AReceiverFileNameThatIsNoPlainNameIsRefused) {
    Folder folder;
    SocketLink s({});
    DownloadEngine engine;
    // One engine serves all three runs, so this also checks that it can be started again after a
    // refusal.
    for (const char* name : {"../../x", "A\r\ndisk format", ""}) {
        DownloadState end = RunToEnd(engine, s.link, folder.path.string(), name);
        EXPECT_EQ(end.error, kBadName) << name;
        EXPECT_NE(end.message.find("cannot be used"), std::string::npos);
    }
    EXPECT_TRUE(s.sim->Commands().empty()) << "nothing was sent";
}

}  // namespace
}  // namespace lissomar
