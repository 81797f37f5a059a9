#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/rinex/getrfile.h"
#include "classlib/io/rinex/tests/rinextext.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using rinextest::labelled;
constexpr double kC = 299792458.0;

std::vector<std::string> obsHeader(const std::string& types, const std::string& interval = "    30.000",
                                   const std::vector<std::string>& extra = {})
{
    std::vector<std::string> h = {
        labelled("     2.11           OBSERVATION DATA    M (MIXED)", "RINEX VERSION / TYPE"),
        labelled("teqc", "PGM / RUN BY / DATE"),
        labelled("SITE1", "MARKER NAME"),
        labelled("OBS                 AGENCY", "OBSERVER / AGENCY"),
        labelled("1234                RCVTYPE             1.0", "REC # / TYPE / VERS"),
        labelled("  -3957199.2370  3310199.6720  3737711.7210", "APPROX POSITION XYZ"),
        labelled("        1.5000        0.0000        0.0000", "ANTENNA: DELTA H/E/N"),
        labelled("     1     1", "WAVELENGTH FACT L1/2"),
        labelled("  2005    04    02    12    00    0.0000000     GPS", "TIME OF FIRST OBS"),
        labelled("", "MARKER TYPE"),
    };
    for (const std::string& t : extra)
        h.push_back(t);
    h.push_back(labelled(types, "# / TYPES OF OBSERV"));
    if (!interval.empty())
        h.push_back(labelled(interval, "INTERVAL"));
    h.push_back(labelled("", "END OF HEADER"));
    return h;
}

// An epoch line; sats beyond 12 go onto continuation lines.
void addEpoch(std::vector<std::string>& lines, const std::string& time, int flag,
              const std::vector<std::string>& sats)
{
    char head[40];
    std::snprintf(head, sizeof head, " %s  %d%3zu", time.c_str(), flag, sats.size());
    std::string l = head;
    for (size_t i = 0; i < sats.size(); ++i) {
        if (i > 0 && i % 12 == 0) {
            lines.push_back(l);
            l = std::string(32, ' ');
        }
        l += sats[i];
    }
    lines.push_back(l);
}

std::string obs(std::initializer_list<double> values)
{
    std::string l;
    char f[20];
    for (double v : values) {
        if (v == 0)
            l += std::string(16, ' ');
        else {
            std::snprintf(f, sizeof f, "%14.3f  ", v);
            l += f;
        }
    }
    while (!l.empty() && l.back() == ' ')
        l.pop_back();
    return l;
}

std::vector<std::unique_ptr<NReceiverEpoch>> readAll(NRinexRcvr& r, bool backwards = false)
{
    std::vector<std::unique_ptr<NReceiverEpoch>> out;
    for (int mode = backwards ? kReadLast : kReadFirst;;
         mode = backwards ? kReadPrevious : kReadNext) {
        auto e = std::make_unique<NReceiverEpoch>();
        if (!r.ReadEpoch(mode, *e))
            break;
        out.push_back(std::move(e));
    }
    return out;
}

class RinexObsTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
};

TEST_F(RinexObsTest, EpochsForwardAndBackwardWithContinuationLines)
{
    // 11 types (two record lines), 13 satellites (a continuation line), an
    // event epoch with special records, SBAS and Galileo satellites left out.
    auto lines = obsHeader("    11    C1    L1    L2    P2    D1    S1    C5    L5    D2", "    30.000");
    lines.insert(lines.end() - 2, labelled("          S2    C2", "# / TYPES OF OBSERV"));
    std::vector<std::string> sats;
    for (int i = 1; i <= 11; ++i)
        sats.push_back((i < 10 ? "G0" : "G") + std::to_string(i));
    sats.push_back("S20");
    sats.push_back("R24");
    for (const char* t : {"05  4  2 12  0  0.0000000", "05  4  2 12  0 30.0000000"}) {
        addEpoch(lines, t, 0, sats);
        for (size_t s = 0; s < sats.size(); ++s) {
            lines.push_back(obs({20000000.0 + s, 100000.0 + s, 80000.0 + s, 20000005.0 + s, -1000.5}));
            lines.push_back(obs({45, 0, 0, 40, 30}));
            lines.push_back(obs({12.25}));
        }
        if (t[15] == ' ') {
            addEpoch(lines, "05  4  2 12  0 10.0000000", 4, {"x", "y"});
            lines.back() = lines.back().substr(0, 32);
            lines.push_back(labelled("event", "COMMENT"));
            lines.push_back(labelled("event", "COMMENT"));
        }
    }
    NCString name = rinextest::writeLines(dir_, "a.05o", lines);
    ASSERT_EQ(GetRinexReceiverType(name), NRinexRcvr::kTypeCode);
    std::unique_ptr<NRinexRcvr> r(GetRinexReceiver(name, 1, 1));
    ASSERT_TRUE(r);
    const auto fwd = readAll(*r);
    const auto bwd = readAll(*r, true);
    ASSERT_EQ(fwd.size(), 2u);
    ASSERT_EQ(bwd.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const NReceiverEpoch& a = *fwd[i];
        const NReceiverEpoch& b = *bwd[1 - i];
        EXPECT_EQ(a.time, b.time);
        ASSERT_EQ(a.Count(), 12);  // 11 GPS + GLONASS 24; the SBAS satellite is left out
        ASSERT_EQ(b.Count(), 12);
        NSatMeas m;
        ASSERT_TRUE(a.GetSatMeasAt(11, m));
        EXPECT_EQ(m.satellite, 61);
        EXPECT_DOUBLE_EQ(m.C1, 20000012.0);
        EXPECT_DOUBLE_EQ(m.L2Code, 12.25);  // C2 before P2
        EXPECT_EQ(m.flags & (NSatMeas::kL2Code | NSatMeas::kL2CivilCode),
                  NSatMeas::kL2Code | NSatMeas::kL2CivilCode);
        EXPECT_DOUBLE_EQ(m.L1, 100012.0);
        EXPECT_DOUBLE_EQ(m.L2, 80012.0);
        EXPECT_FLOAT_EQ(m.D1, -1000.5f);
        EXPECT_FLOAT_EQ(m.D2, 40.0f);
        NSatMeas n;
        ASSERT_TRUE(b.GetSatMeasAt(11, n));
        EXPECT_DOUBLE_EQ(n.C1, m.C1);
    }
    EXPECT_DOUBLE_EQ(fwd[1]->time - fwd[0]->time, 30.0);
    std::unique_ptr<NRinexRcvr> gpsOnly(GetRinexReceiver(name, 1, 0));
    NReceiverEpoch e;
    ASSERT_TRUE(gpsOnly->ReadEpoch(kReadFirst, e));
    EXPECT_EQ(e.Count(), 11);
}

TEST_F(RinexObsTest, MillisecondClockStepsLeaveTimesAndRanges)
{
    // Off the grid by 2 ms at the first epoch, back on it at the second, a
    // 15 s offset (epochs at :15 and :45) is no clock step at all.
    struct Case {
        std::string interval;
        std::vector<std::string> times;
        std::vector<double> shiftsMs;
    } cases[] = {
        {"    30.000", {"05  4  2 12  0  0.0020000", "05  4  2 12  0 30.0000000", "05  4  2 12  1  0.0010000"}, {2, 0, 1}},
        {"    30.000", {"05  4  2 12  0 15.0000000", "05  4  2 12  0 45.0000000"}, {0, 0}},
        {"     0.500", {"05  4  2 12  0  0.5010000", "05  4  2 12  0  1.0010000", "05  4  2 12  0  1.5000000"}, {1, 1, 0}},
        {"", {"05  4  2 12  0  0.0020000", "05  4  2 12  0  0.2000000"}, {0, 0}},
        // A step that is no clock step keeps the offset reached so far, in
        // either direction of reading.
        {"    30.000", {"05  4  2 12  0 30.0010000", "05  4  2 12  0 45.0000000"}, {1, 1}},
    };
    for (const Case& c : cases) {
        auto lines = obsHeader("     2    C1    L1", c.interval);
        for (const std::string& t : c.times) {
            addEpoch(lines, t, 0, {"G01"});
            lines.push_back(obs({20000000.0, 1000.0}));
        }
        const NCString name = rinextest::writeLines(dir_, "c.05o", lines);
        NRinexRcvr r(name, 1, 1);
        const auto fwd = readAll(r);
        // A reader that starts at the end knows nothing of the epochs before.
        NRinexRcvr fresh(name, 1, 1);
        const auto bwd = readAll(fresh, true);
        ASSERT_EQ(fwd.size(), c.times.size());
        ASSERT_EQ(bwd.size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i) {
            ::NGPSTime written;
            const std::string& t = c.times[i];
            written.SetDateTime(2005, 4, 2, 12, std::stoi(t.substr(12, 2)), std::stod(t.substr(15)));
            NSatMeas m;
            ASSERT_TRUE(fwd[i]->GetSatMeasAt(0, m));
            EXPECT_NEAR(written - fwd[i]->time, c.shiftsMs[i] * 1e-3, 1e-7) << c.interval << " " << t;
            EXPECT_NEAR(m.C1, 20000000.0 - c.shiftsMs[i] * 1e-3 * kC, 1e-6) << t;
            EXPECT_DOUBLE_EQ(m.L1, 1000.0);
            EXPECT_EQ(fwd[i]->time, bwd[c.times.size() - 1 - i]->time) << t;
        }
    }
}

TEST_F(RinexObsTest, SitesFromTheFileAndItsEvents)
{
    auto base = obsHeader("     2    C1    L1");
    auto withEpoch = [](std::vector<std::string>& l, const std::string& t) {
        addEpoch(l, t, 0, {"G01"});
        l.push_back(obs({20000000.0, 1000.0}));
    };
    {
        auto lines = base;
        withEpoch(lines, "05  4  2 12  0  0.0000000");
        withEpoch(lines, "05  4  2 12  0 30.0000000");
        NRinexRcvr r(rinextest::writeLines(dir_, "s1.05o", lines), 1, 1);
        NCPTList<NSiteObs>& sites = r.GetSiteObsList();
        ASSERT_EQ(sites.Count(), 1);
        NSiteObs& s = *sites.FirstItem();
        EXPECT_EQ(s.name, "SITE1");
        EXPECT_FLOAT_EQ(s.antennaHeight, 1.5f);
        EXPECT_DOUBLE_EQ(s.end - s.start, 30.0);
        NReceiverHeader& h = r.GetHeader();
        EXPECT_EQ(h.occupations, 1);
        EXPECT_EQ(h.receiverSerial, "1234");
        EXPECT_EQ(h.text2, "OBS");
        NReceiverEpoch e;
        EXPECT_TRUE(r.ReadEpoch(kReadFirst, e));  // epochs read again after the scan
    }
    {
        // Static data, kinematic from a flag-2 event, then a new site given
        // by a flag-3 event that ends with the file.
        auto lines = base;
        withEpoch(lines, "05  4  2 12  0  0.0000000");
        withEpoch(lines, "05  4  2 12  0 30.0000000");
        lines.push_back(" 05  4  2 12  0 40.0000000  2");
        withEpoch(lines, "05  4  2 12  1  0.0000000");
        lines.push_back(" 05  4  2 12  1 10.0000000  3  2");
        lines.push_back(labelled("SITE2", "MARKER NAME"));
        lines.push_back(labelled("        2.0000        0.0000        0.0000", "ANTENNA: DELTA H/E/N"));
        withEpoch(lines, "05  4  2 12  1 30.0000000");
        withEpoch(lines, "05  4  2 12  2  0.0000000");
        NRinexRcvr r(rinextest::writeLines(dir_, "s2.05o", lines), 1, 1);
        NCPTList<NSiteObs>& sites = r.GetSiteObsList();
        ASSERT_EQ(sites.Count(), 2);
        NSiteObs& a = *sites.FirstItem();
        EXPECT_EQ(a.name, "SITE1");
        EXPECT_DOUBLE_EQ(a.end - a.start, 30.0);
        NSiteObs& b = *sites.NextItem();
        EXPECT_EQ(b.name, "SITE2");
        EXPECT_FLOAT_EQ(b.antennaHeight, 2.0f);
        EXPECT_DOUBLE_EQ(b.end - b.start, 30.0);
        EXPECT_EQ(readAll(r).size(), 5u);
    }
}

TEST_F(RinexObsTest, HeaderProblemsAreReported)
{
    auto good = obsHeader("     2    C1    L1");
    auto unlabelled = good;
    unlabelled.insert(unlabelled.end() - 1, "garbage");
    auto navLabel = good;
    navLabel.insert(navLabel.end() - 1, labelled("", "ION ALPHA"));
    auto blankType = obsHeader("     3    C1    L1");
    for (const auto* lines : {&unlabelled, &navLabel, &blankType})
        EXPECT_THROW(NRinexRcvr(rinextest::writeLines(dir_, "h.05o", *lines), 1, 1), NXRinexObsFile);
    EXPECT_THROW(NRinexRcvr((dir_ / "absent.05o").c_str(), 1, 1), NXRinexRcvr);
    NRinexRcvr ok(rinextest::writeLines(dir_, "ok.05o", good), 1, 1);
    NReceiverEpoch e;
    EXPECT_FALSE(ok.ReadEpoch(kReadFirst, e));
    EXPECT_FALSE(ok.ReadEpoch(kReadLast, e));
    EXPECT_THROW(ok.ReadEpoch(7, e), NXRinexRcvr);
}

// Cut files, flipped bytes and lying counts end in an exception of the
// library or in fewer epochs, never in a crash or an endless loop.
TEST_F(RinexObsTest, ADamagedFileReadsTheSameEpochsEitherWay)
{
    // Its first epoch lies 1 ms off the grid: the clock step carries to the
    // later epochs whichever way the file is read.
    const NCString name((testsupport::testdataRoot() / "rinex" / "clockstep-damaged.05o").c_str());
    NRinexRcvr forwardReader(name, 1, 1);
    NRinexRcvr backwardReader(name, 1, 1);
    const auto forward = readAll(forwardReader);
    const auto backward = readAll(backwardReader, true);
    ASSERT_FALSE(forward.empty());
    ASSERT_EQ(backward.size(), forward.size());
    for (size_t i = 0; i < forward.size(); ++i) {
        const NReceiverEpoch& a = *forward[i];
        const NReceiverEpoch& b = *backward[forward.size() - 1 - i];
        EXPECT_EQ(a.time, b.time) << i;
        ASSERT_EQ(a.Count(), b.Count()) << i;
        for (int s = 0; s < a.Count(); ++s) {
            NSatMeas x, y;
            ASSERT_TRUE(a.GetSatMeasAt(s, x));
            ASSERT_TRUE(b.GetSatMeasAt(s, y));
            EXPECT_EQ(x.satellite, y.satellite) << i << " " << s;
            EXPECT_DOUBLE_EQ(x.C1, y.C1) << i << " " << s;
        }
    }
}

TEST_F(RinexObsTest, ALastLineEndingInACarriageReturnIsTheSameLineEitherWay)
{
    // The second epoch lost a record; the file ends in an epoch line without
    // satellites. Forward reading drops a lone CR at the end of the file, so
    // the backward search must too, or it misses that epoch line and reads
    // the epoch before it with one satellite more.
    auto lines = obsHeader("     2    C1    L1");
    addEpoch(lines, "05  4  2 12  0  0.0000000", 0, {"G01", "G02", "G03"});
    for (int s = 0; s < 3; ++s)
        lines.push_back(obs({20000000.0 + s, 1000.0}));
    addEpoch(lines, "05  4  2 12  0 30.0000000", 0, {"G01", "G02", "G03"});
    for (int s = 0; s < 2; ++s)
        lines.push_back(obs({20000000.0 + s, 1000.0}));
    addEpoch(lines, "05  4  2 12  1  0.0000000", 0, {});
    lines.back().resize(29);
    std::string whole;
    for (const auto& l : lines)
        whole += l + "\n";
    whole.pop_back();
    for (const char* ending : {"", "\n", "\r", "\r\n"}) {
        const auto p = dir_ / "cr.05o";
        std::ofstream(p, std::ios::binary) << whole + ending;
        NRinexRcvr r(NCString(p.c_str()), 1, 1);
        const auto forward = readAll(r);
        const auto backward = readAll(r, true);
        ASSERT_EQ(forward.size(), 3u) << ending;
        ASSERT_EQ(backward.size(), 3u) << ending;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(forward[i]->time, backward[2 - i]->time) << ending << i;
            EXPECT_EQ(forward[i]->Count(), std::vector<int>({3, 2, 0})[i]) << ending << i;
            EXPECT_EQ(backward[2 - i]->Count(), forward[i]->Count()) << ending << i;
        }
    }
}

TEST_F(RinexObsTest, AnEpochWithAnUnreadableTimeHasTheClockOffsetOfTheEpochBeforeIt)
{
    // The receiver clock jumps 1 ms at the last epoch. The epoch before it
    // has a time that does not read: its ranges keep the offset of the first
    // epoch (none) either way, not the offset of the epoch read just before
    // it backward (which lost 300 km and dropped every satellite).
    auto lines = obsHeader("     2    C1    L1");
    addEpoch(lines, "05  4  2 12  0  0.0000000", 0, {"G01"});
    lines.push_back(obs({20000000.0, 1000.0}));
    addEpoch(lines, "05  4  2 12  0 3x.0000000", 0, {"G01", "G02"});
    lines.push_back(obs({21000000.0, 1000.0}));
    lines.push_back(obs({22000000.0, 1000.0}));
    addEpoch(lines, "05  4  2 12  1  0.0010000", 0, {"G01"});
    lines.push_back(obs({20000000.0, 1000.0}));
    const auto p = dir_ / "unreadable.05o";
    std::ofstream out(p, std::ios::binary);
    for (const auto& l : lines)
        out << l << "\n";
    out.close();
    NRinexRcvr r(NCString(p.c_str()), 1, 1);
    const auto forward = readAll(r);
    const auto backward = readAll(r, true);
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(backward.size(), 3u);
    const double ranges[][2] = {{20000000.0, 0}, {21000000.0, 22000000.0}, {20000000.0 - 0.001 * kC, 0}};
    for (size_t i = 0; i < 3; ++i) {
        for (const NReceiverEpoch* e : {forward[i].get(), backward[2 - i].get()}) {
            ASSERT_EQ(e->Count(), i == 1 ? 2 : 1) << i;
            for (int k = 0; k < e->Count(); ++k) {
                NSatMeas m;
                ASSERT_TRUE(e->GetSatMeasAt(k, m));
                EXPECT_NEAR(m.C1, ranges[i][k], 1e-3) << i << " " << k;
            }
        }
    }
}

TEST_F(RinexObsTest, DamagedFilesNeverCrashOrLoop)
{
    auto lines = obsHeader("     4    C1    L1    L2    P2");
    for (const char* t : {"05  4  2 12  0  0.0000000", "05  4  2 12  0 30.0000000", "05  4  2 12  1  0.0000000"}) {
        addEpoch(lines, t, 0, {"G01", "G02", "R03"});
        for (int s = 0; s < 3; ++s)
            lines.push_back(obs({20000000.0, 1000.0, 800.0, 20000001.0}));
    }
    std::string whole;
    for (const auto& l : lines)
        whole += l + "\n";
    auto attempt = [&](const std::string& text) {
        const auto p = dir_ / "d.05o";
        std::ofstream(p, std::ios::binary) << text;
        try {
            NRinexRcvr r(NCString(p.c_str()), 1, 1);
            const auto forward = readAll(r);
            const auto backward = readAll(r, true);
            EXPECT_LE(forward.size(), 3u);
            ASSERT_EQ(backward.size(), forward.size());
            for (size_t i = 0; i < forward.size(); ++i)
                EXPECT_EQ(forward[i]->time, backward[forward.size() - 1 - i]->time);
            r.GetHeader();
        } catch (const NCException&) {
        }
    };
    for (size_t cut = 0; cut < whole.size(); cut += 13)
        attempt(whole.substr(0, cut));
    for (size_t at = whole.find("END OF HEADER"); at < whole.size(); at += 7) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        attempt(flipped);
    }
    std::string lying = whole;
    lying.replace(lying.find("  0  3G01"), 9, "  0 99G01");
    attempt(lying);
    // A line that is no epoch line where an epoch should start was read
    // forward as an epoch of week 0.
    std::string junk = whole;
    junk.insert(junk.find(" 05  4  2 12  0 30"), "junk where an epoch line should be\n");
    attempt(junk);
    // A header's end among the data stopped the backward search there.
    std::string headerInData = whole;
    headerInData.insert(headerInData.find(" 05  4  2 12  0 30"), labelled("", "END OF HEADER") + "\n");
    attempt(headerInData);
    // An epoch whose records are cut short read the next epoch's line as data.
    std::string cutShort = whole;
    const size_t epoch = cutShort.find(" 05  4  2 12  0  0");
    const size_t record = cutShort.find('\n', cutShort.find('\n', epoch) + 1) + 1;
    cutShort.erase(record, cutShort.find('\n', record) + 1 - record);
    attempt(cutShort);
}

}  // namespace
}  // namespace kestrova
