// A conversion into the names of earlier outputs that is killed, cancelled
// or cannot write: every output is afterwards the earlier file or the whole
// new one, never a mix, and nothing of the stopped run stays behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrova/convert/converter.h"
#include "kestrova/convert/inputheader.h"
#include "testsupport/command.h"
#include "testsupport/realdata.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// The file's bytes with the program and the run's date blanked: two whole
// conversions of one input differ only there. "(none)" when there is no file.
std::string Content(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return "(none)";
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (size_t at = text.find("PGM / RUN BY / DATE"); at != std::string::npos;
         at = text.find("PGM / RUN BY / DATE", at + 1))
        if (at >= 60)
            text.replace(at - 60, 60, 60, ' ');
    return text;
}

struct Outputs {
    fs::path obs, gps, glo;
    explicit Outputs(const fs::path& dir) : obs(dir / "SITE.09O"), gps(dir / "SITE.09N"), glo(dir / "SITE.09G") {}
    ConversionFileNames Names(const fs::path& input) const
    {
        return {obs.string(), gps.string(), glo.string(), input.string(), input.string()};
    }
    std::vector<std::string> Contents() const { return {Content(obs), Content(gps), Content(glo)}; }
};

ConvertResult Convert(const fs::path& input, const Outputs& out, PProgressBarAbstract* progress = nullptr)
{
    PKestrovaOptions opt;
    if (!ReadInputHeader(opt, input.c_str()))
        return kInvalidInput;
    opt.gpsOnly = opt.alignedOnly = false;
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    return c.Convert(opt, out.Names(input), counts, progress);
}

// The earlier outputs (of the small log) and what a whole conversion of the
// larger one makes of the same names.
struct Fixture {
    testsupport::TempDir dir;
    fs::path small, large;
    std::vector<std::string> earlier, whole;
    Outputs out{dir / "out"};

    bool Make(const fs::path& smallLog, const fs::path& largeLog)
    {
        small = smallLog;
        large = largeLog;
        fs::create_directory(dir / "out");
        fs::create_directory(dir / "whole");
        const Outputs fresh(dir / "whole");
        if (Convert(large, fresh) != kConverted || Convert(small, out) != kConverted)
            return false;
        whole = fresh.Contents();
        earlier = out.Contents();
        return whole != earlier;
    }
    // What the folder of the outputs holds besides them.
    std::vector<std::string> Strays() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            if (e.path() != out.obs && e.path() != out.gps && e.path() != out.glo)
                names.push_back(e.path().filename().string());
        return names;
    }
    void ExpectEachOldOrWholeNew(const std::string& when) const
    {
        const std::vector<std::string> now = out.Contents();
        const char* names[] = {"observations", "GPS navigation", "GLONASS navigation"};
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(now[i] == earlier[i] || now[i] == whole[i])
                << names[i] << " " << when << ": " << now[i].size() << " bytes, earlier " << earlier[i].size()
                << ", whole " << whole[i].size();
    }
};

// Runs `body` in a child whose files may not grow past `limit` bytes; the
// child's wait status.
template <class Body>
int InChildWithFileLimit(rlim_t limit, bool ignoreSignal, Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        if (ignoreSignal)
            ::signal(SIGXFSZ, SIG_IGN);
        const rlimit files{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &files);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

class CancelAt : public PProgressBarAbstract {
public:
    explicit CancelAt(int64_t at) : at_(at) {}
    void Setup(const std::string&, int64_t, bool) override {}
    void Show() override {}
    bool SetPosition(int64_t p) override { return p < at_; }
    void Close() override {}
    void SetText(const std::string&) override {}

private:
    int64_t at_;
};

}  // namespace

// The process dies (SIGXFSZ) at the write that would take a file past N bytes.
TEST(WholeOutputs, AConversionKilledAfterAnyNumberOfBytesLeavesTheEarlierOutputs)
{
    ORBELLE_REAL_DATA(small, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(large, "rcvraw/oemv_200911218.gps");
    Fixture f;
    ASSERT_TRUE(f.Make(small, large));
    // From the first byte to near the end of the observation file, written first.
    const rlim_t obsSize = f.whole[0].size();
    for (const rlim_t bytes : {rlim_t{1}, rlim_t{81}, rlim_t{4097}, obsSize / 3, obsSize - 100}) {
        const int status = InChildWithFileLimit(bytes, false, [&] { return Convert(large, f.out) == kConverted ? 0 : 9; });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << bytes << " bytes: status " << status;
        f.ExpectEachOldOrWholeNew("killed after " + std::to_string(bytes) + " bytes");
        EXPECT_TRUE(f.out.Contents() == f.earlier) << bytes;
    }
    // The killed runs' temporary files go with the next run into these names.
    EXPECT_FALSE(f.Strays().empty());
    ASSERT_EQ(Convert(large, f.out), kConverted);
    EXPECT_TRUE(f.out.Contents() == f.whole);
    EXPECT_EQ(f.Strays(), std::vector<std::string>());
}

TEST(WholeOutputs, TheCommandLineKilledAtRandomMomentsLeavesEachOutputOldOrWholeNew)
{
    ORBELLE_REAL_DATA(small, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(large, "rcvraw/oemv_200911218.gps");
    Fixture f;
    ASSERT_TRUE(f.Make(small, large));
    const std::string args[] = {KESTROVA_CONVERT_PROGRAM, large.string(), f.out.obs.string(), f.out.gps.string(),
                                f.out.glo.string()};
    const auto start = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    };
    // The kill moments spread over one whole run, measured here, and a
    // little past it: the later ones land in the writing and the renames.
    const auto before = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(start(), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
    ASSERT_EQ(Convert(f.small, f.out), kConverted);
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int64_t> moment(0, span.count() * 6 / 5);
    int finished = 0;
    for (int run = 0; run < 20; ++run) {
        const int64_t micros = moment(random);
        const pid_t pid = start();
        ::usleep(static_cast<useconds_t>(micros));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        finished += f.out.Contents() == f.whole;
        f.ExpectEachOldOrWholeNew("killed at " + std::to_string(micros) + " us");
        // Back to the earlier outputs, so that the next kill can show a mix.
        for (const fs::path& p : {f.out.obs, f.out.gps, f.out.glo})
            fs::remove(p);
        ASSERT_EQ(Convert(f.small, f.out), kConverted);
    }
    EXPECT_EQ(f.Strays(), std::vector<std::string>());
    std::cout << finished << " of 20 killed runs left the whole new outputs\n";
}

TEST(WholeOutputs, ACancelledReconversionKeepsTheEarlierOutputs)
{
    ORBELLE_REAL_DATA(small, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(large, "rcvraw/oemv_200911218.gps");
    Fixture f;
    ASSERT_TRUE(f.Make(small, large));
    const int64_t size = static_cast<int64_t>(fs::file_size(large));
    // In the first pass, and in the second when the header and epochs are written.
    for (const int64_t at : {int64_t{1000}, size + 1000, size + size / 2}) {
        CancelAt cancel(at);
        EXPECT_EQ(Convert(large, f.out, &cancel), kCancelled) << at;
        EXPECT_TRUE(f.out.Contents() == f.earlier) << at;
        EXPECT_EQ(f.Strays(), std::vector<std::string>()) << at;
    }
    // Where there was none, a cancel leaves none.
    for (const fs::path& p : {f.out.obs, f.out.gps, f.out.glo})
        fs::remove(p);
    CancelAt cancel(size + 1000);
    EXPECT_EQ(Convert(large, f.out, &cancel), kCancelled);
    EXPECT_TRUE(fs::is_empty(f.dir / "out"));
}

// A file size limit with its signal ignored: the write fails with EFBIG.
TEST(WholeOutputs, AWriteFailureKeepsTheEarlierOutputsAndNamesTheFile)
{
    ORBELLE_REAL_DATA(small, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(large, "rcvraw/oemv_200911218.gps");
    Fixture f;
    ASSERT_TRUE(f.Make(small, large));
    for (const rlim_t bytes : {rlim_t{100}, rlim_t{f.whole[0].size() / 2}}) {
        const int status = InChildWithFileLimit(bytes, true, [&] {
            PKestrovaOptions opt;
            if (!ReadInputHeader(opt, large.c_str()))
                return 2;
            PRinexConverter c(MakeProgramId("orbelle", 3, 1));
            ConversionCounts counts;
            if (c.Convert(opt, f.out.Names(large), counts, nullptr) != kWriteFailed)
                return 3;
            return c.FailedOutput() == f.out.obs.string() && c.WriteError() == EFBIG ? 0 : 4;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bytes << " bytes: status " << status;
        EXPECT_TRUE(f.out.Contents() == f.earlier) << bytes;
        EXPECT_EQ(f.Strays(), std::vector<std::string>()) << bytes;
    }

    // The command line says so, and never that the conversion is complete.
    const std::string said = testsupport::commandOutput(
        "trap '' XFSZ; ulimit -f " + std::to_string(f.whole[0].size() / 2048) + "; '" KESTROVA_CONVERT_PROGRAM "' '" + large.string() + "' '" +
        f.out.obs.string() + "' '" + f.out.gps.string() + "' '" + f.out.glo.string() + "' 2>&1; echo exit $?");
    EXPECT_EQ(said.find("RINEX conversion complete"), std::string::npos) << said;
    EXPECT_NE(said.find("Error Writing Output File"), std::string::npos) << said;
    EXPECT_NE(said.find(f.out.obs.string() + " could not be written: File too large"), std::string::npos) << said;
    EXPECT_NE(said.find("exit 1"), std::string::npos) << said;
    EXPECT_TRUE(f.out.Contents() == f.earlier);
}
