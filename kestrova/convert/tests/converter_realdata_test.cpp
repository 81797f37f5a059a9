// The converter on the real receiver files that RTKLIB also reads: our RINEX,
// read back by RTKLIB, holds the epochs, observations and ephemerides of
// convbin's RINEX of the same raw file; every file passes the structural
// check; rnx2rtkp finds the receiver's own position from our files.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "kestrova/convert/converter.h"
#include "kestrova/convert/inputheader.h"
#include "kestrova/convert/tests/rinexcheck.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using namespace obsnavtest;

namespace {

struct RealFile {
    const char* path;
    const char* format;    // convbin's name of the format
    const char* fakeDate;  // RTKLIB places 10-bit weeks by the clock
    bool glonassOrbits;
    // Conventions of RTKLIB's decoders: its CMC phases take a clock term per
    // epoch where ours take one per second (so phases are not compared
    // there; the reader's test compares them), and it truncates Doltrak's
    // range-rate word (1.3e-3 Hz).
    bool ownPhaseClockTerm;
    double dopplerTolerance;
    // RTKLIB's loss-of-lock rule is the receiver's lock counter (compared
    // where a satellite continues from the previous epoch, and at the first).
    bool compareLli;
    // How the transmission times of the navigation records compare with
    // RTKLIB's: not (it dates them by the end of the subframe, the log by
    // its own time), equal (both take the receive time of the observation
    // before the ephemeris), or ours within the recording (RTKLIB's Crescent
    // decoder keeps an older time).
    enum { kTtmOwn, kTtmEqual, kTtmInRecording } transmission;
};

const RealFile kFiles[] = {
    {"rcvraw/oem3_20090410.gps", "oem3", "2009-04-11 00:00:00", false, false, 0.0015, false, RealFile::kTtmOwn},
    {"rcvraw/oemv_200911218.gps", "nov", "2009-12-19 00:00:00", true, false, 0.0015, false, RealFile::kTtmOwn},
    {"rcvraw/ss2_20080517.log", "ss2", "2008-05-20 00:00:00", false, true, 0.0015, false, RealFile::kTtmEqual},
    {"rcvraw/cres_20080526.bin", "hemis", "2008-05-28 00:00:00", false, false, 0.003, true,
     RealFile::kTtmInRecording},
};

struct Converted {
    ConversionFileNames files;
    ConversionCounts counts;
    ConvertResult result;
};

// The observations of `input` with the orbits of `orbits` (by default the
// same file); `headerReceiver` converts with the receiver that read the
// header, else the converter builds its own.
Converted ConvertFile(const std::filesystem::path& input, const testsupport::TempDir& dir,
                      const std::filesystem::path& orbits = {}, bool headerReceiver = false)
{
    Converted c;
    c.files = {(dir / "ours.o").string(), (dir / "ours.n").string(), (dir / "ours.g").string(),
               input.string(), orbits.empty() ? input.string() : orbits.string()};
    PKestrovaOptions opt;
    std::unique_ptr<NReceiver> receiver;
    EXPECT_TRUE(ReadInputHeader(opt, input.c_str(), nullptr, headerReceiver ? &receiver : nullptr));
    EXPECT_EQ(receiver != nullptr, headerReceiver);
    opt.gpsOnly = false;
    opt.alignedOnly = false;
    PRinexConverter converter(MakeProgramId("orbelle", 3, 1));
    c.result = converter.Convert(opt, c.files, c.counts, nullptr, std::move(receiver));
    return c;
}

// RTKLIB reads one of our files and writes it again.
std::filesystem::path ReadBack(const std::string& file, const std::string& name, const char* date,
                               const testsupport::TempDir& dir, const char* output)
{
    const std::filesystem::path sub = dir / name;
    std::filesystem::create_directory(sub);
    EXPECT_EQ(runConvbin(file, "rinex", date, sub), "");
    return sub / output;
}

// The seconds past the millisecond of every epoch line, in file order.
std::vector<double> EpochOffsets(const std::filesystem::path& obs)
{
    std::ifstream in(obs);
    std::string line;
    while (std::getline(in, line) && line.find("END OF HEADER") == std::string::npos) {
    }
    std::vector<double> out;
    while (std::getline(in, line))
        if (line.size() >= 32 && line[0] == ' ' && line[3] == ' ' && line[28] == '0' &&
            line[26] == ' ') {
            const double s = std::strtod(line.substr(15, 11).c_str(), nullptr);
            out.push_back(s - std::round(s * 1000.0) / 1000.0);
        }
    return out;
}

class ConverterRealFile : public ::testing::TestWithParam<RealFile> {};

}  // namespace

TEST_P(ConverterRealFile, RtklibReadsBackWhatConvbinMakesOfTheRawFile)
{
    const RealFile& f = GetParam();
    ORBELLE_REAL_DATA(path, f.path);
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "convbin");
    ASSERT_EQ(runConvbin(path, f.format, f.fakeDate, dir / "convbin"), "");
    const Converted ours = ConvertFile(path, dir);
    ASSERT_EQ(ours.result, kConverted);
    ASSERT_GT(ours.counts.observations, 0);
    ASSERT_GT(ours.counts.gpsOrbits, 0);

    // Observations: every epoch and satellite of convbin's file is ours, with
    // the same values to the last printed digit.
    std::map<ObsKey, ObsValues> theirLli, backLli;
    const auto theirs = readRinexObs(dir / "convbin" / "obs.rnx", &theirLli);
    const auto backFile = ReadBack(ours.files.obsOutput, "obs", f.fakeDate, dir, "obs.rnx");
    const auto back = readRinexObs(backFile, &backLli);
    ASSERT_FALSE(theirs.empty());
    std::set<long long> theirEpochs, ourEpochs;
    for (const auto& [key, v] : back)
        ourEpochs.insert(key.msOfWeek);
    const std::vector<double> offsets = EpochOffsets(backFile);
    ASSERT_EQ(offsets.size(), ourEpochs.size());
    std::map<long long, double> offsetOf;
    size_t n = 0;
    for (long long ms : ourEpochs)
        offsetOf[ms] = offsets[n++];
    int compared = 0;
    for (const auto& [key, values] : theirs) {
        if (key.sat[0] != 'G' && key.sat[0] != 'R')
            continue;  // SBAS and others are not read
        theirEpochs.insert(key.msOfWeek);
        SCOPED_TRACE(key.sat + " at " + std::to_string(key.msOfWeek));
        auto it = back.find(key);
        ASSERT_NE(it, back.end());
        // Epochs on the millisecond, and the ranges counted from them.
        EXPECT_EQ(offsetOf[key.msOfWeek], 0.0);
        for (const std::string type : {"C1", "P2", "L1", "L2", "D1", "D2"}) {
            if (!values.count(type) || (f.ownPhaseClockTerm && type[0] == 'L'))
                continue;
            // A value convbin writes is ours too (a relocking channel's
            // phase and Doppler were dropped).
            if (!it->second.count(type) || it->second.at(type) == 0.0) {
                // The Doltrak receiver's Doppler goes with its phase; RTKLIB
                // writes the range-rate word without one too.
                const bool noPhase = !it->second.count("L1") || it->second.at("L1") == 0.0;
                if (!(std::string(f.format) == "hemis" && type == "D1" && noPhase)) {
                    EXPECT_EQ(values.at(type), 0.0) << type << " dropped";
                }
                continue;
            }
            const double tolerance = type[0] == 'D' ? f.dopplerTolerance : 0.0015;
            EXPECT_NEAR(it->second.at(type), values.at(type), tolerance) << type;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    if (f.compareLli) {
        int flags = 0;
        long long previous = -1;
        std::set<std::string> seen;  // satellites of the previous epoch
        std::set<std::string> now;
        for (const auto& [key, values] : theirs) {
            if (key.msOfWeek != previous) {
                if (previous >= 0)
                    seen = now;
                now.clear();
                previous = key.msOfWeek;
            }
            now.insert(key.sat);
            const bool first = key.msOfWeek == theirs.begin()->first.msOfWeek;
            if (key.sat[0] != 'G' || !values.count("L1") || (!first && !seen.count(key.sat)))
                continue;  // SBAS is not read
            auto lli = [](const std::map<ObsKey, ObsValues>& m, const ObsKey& k) {
                auto it = m.find(k);
                return it == m.end() || !it->second.count("L1") ? 0 : static_cast<int>(it->second.at("L1")) & 1;
            };
            EXPECT_EQ(lli(backLli, key), lli(theirLli, key)) << key.sat << " at " << key.msOfWeek;
            ++flags;
        }
        EXPECT_GT(flags, 100);
    }
    // RTKLIB may leave out epochs before its first ephemeris, nothing else.
    for (long long ms : theirEpochs)
        EXPECT_TRUE(ourEpochs.count(ms)) << ms;
    EXPECT_LE(ourEpochs.size(), theirEpochs.size() + 1);

    // GPS ephemerides: the same records, value for value.
    // (RTKLIB's converter reads RINEX observation files only; rnx2rtkp reads
    // our navigation files below.)
    NavHeader theirHeader, ourHeader;
    const auto theirNav = readRinexNav(dir / "convbin" / "nav.rnx", theirHeader);
    const auto backNav = readRinexNav(ours.files.gpsNavOutput, ourHeader);
    ASSERT_FALSE(theirNav.empty());
    std::map<std::pair<int, double>, std::vector<double>> mine;
    for (const NavRecord& r : backNav)
        mine[{r.prn, r.tocOfWeek}] = r.v;
    // v: af0 af1 af2 IODE Crs dn M0 Cuc e Cus sqrtA toe Cic OMEGA0 Cis i0 Crc
    // omega OMEGADOT IDOT L2codes week L2P URA health TGD IODC ttm fit
    // The codes on L2 and the L2 P flag are broadcast in subframe 1: both
    // compared.
    const int kTransmission = 27;
    const std::set<int> conventions =
        f.transmission == RealFile::kTtmEqual ? std::set<int>{} : std::set<int>{kTransmission};
    for (const NavRecord& r : backNav)
        if (f.transmission != RealFile::kTtmOwn) {
            // Received while the recording ran, never dated toe.
            EXPECT_GE(r.v.at(kTransmission) * 1000.0, *ourEpochs.begin()) << "G" << r.prn;
            EXPECT_LE(r.v.at(kTransmission) * 1000.0, *ourEpochs.rbegin()) << "G" << r.prn;
        }
    for (const NavRecord& r : theirNav) {
        SCOPED_TRACE("G" + std::to_string(r.prn) + " toc " + std::to_string(r.tocOfWeek));
        auto it = mine.find({r.prn, r.tocOfWeek});
        ASSERT_NE(it, mine.end()) << "missing";
        for (size_t k = 0; k < r.v.size() && k < it->second.size(); ++k) {
            if (conventions.count(static_cast<int>(k)) || std::isnan(r.v[k]))
                continue;
            EXPECT_NEAR(it->second[k], r.v[k], std::fabs(r.v[k]) * 2e-12 + 1e-25) << "value " << k;
        }
    }
    EXPECT_EQ(backNav.size(), theirNav.size());

    // GLONASS ephemerides.
    const auto theirGlo = readRinexGloNav(dir / "convbin" / "gnav.rnx");
    if (f.glonassOrbits) {
        const auto backGlo = readRinexGloNav(ours.files.gloNavOutput);
        ASSERT_FALSE(theirGlo.empty());
        ASSERT_EQ(backGlo.size(), theirGlo.size());
        for (size_t i = 0; i < theirGlo.size(); ++i) {
            EXPECT_EQ(backGlo[i].slot, theirGlo[i].slot);
            EXPECT_DOUBLE_EQ(backGlo[i].tauN, theirGlo[i].tauN);
            for (size_t k = 0; k < theirGlo[i].v.size(); ++k)
                EXPECT_NEAR(backGlo[i].v[k], theirGlo[i].v[k], std::fabs(theirGlo[i].v[k]) * 2e-12)
                    << "slot " << theirGlo[i].slot << " value " << k;
        }
    }
}

TEST_P(ConverterRealFile, EveryOutputPassesTheStructuralCheck)
{
    const RealFile& f = GetParam();
    ORBELLE_REAL_DATA(path, f.path);
    testsupport::TempDir dir;
    const Converted ours = ConvertFile(path, dir);
    ASSERT_EQ(ours.result, kConverted);
    EXPECT_EQ(rinexcheck::Check(ours.files.obsOutput, rinexcheck::Kind::Observation), "");
    EXPECT_EQ(rinexcheck::Check(ours.files.gpsNavOutput, rinexcheck::Kind::GpsNavigation), "");
    EXPECT_EQ(rinexcheck::Check(ours.files.gloNavOutput, rinexcheck::Kind::GlonassNavigation), "");

    // PRN / # OF OBS counts the values of each type the records hold.
    std::map<std::string, std::map<std::string, int>> counted;
    for (const auto& [key, values] : readRinexObs(ours.files.obsOutput))
        for (const auto& [type, v] : values)
            counted[key.sat][type] += v != 0.0;
    std::ifstream in(ours.files.obsOutput);
    std::vector<std::string> types;
    int lines = 0;
    for (std::string line; std::getline(in, line) && line.find("END OF HEADER") == std::string::npos;) {
        if (line.find("# / TYPES OF OBSERV") != std::string::npos) {
            std::istringstream is(line.substr(6, 54));
            for (std::string t; is >> t;)
                types.push_back(t);
        }
        if (line.find("PRN / # OF OBS") == std::string::npos)
            continue;
        std::string sat = line.substr(3, 3);
        if (sat[1] == ' ')
            sat[1] = '0';
        for (size_t t = 0; t < types.size(); ++t)
            EXPECT_EQ(std::atoi(line.substr(6 + 6 * t, 6).c_str()), counted[sat][types[t]]) << sat << " " << types[t];
        ++lines;
    }
    EXPECT_GT(lines, 4);
}

INSTANTIATE_TEST_SUITE_P(Raw, ConverterRealFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.format); });

// rnx2rtkp's single-point position from our files lies within a few metres of
// the receiver's own BESTPOS (the header's approximate position).
TEST(ConverterRealFile, Rnx2rtkpFindsTheReceiversPosition)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    if (std::system("command -v rnx2rtkp >/dev/null") != 0)
        FAIL() << "rnx2rtkp missing: install the packages of scripts/deps/obsnav.txt";
    testsupport::TempDir dir;
    const Converted ours = ConvertFile(path, dir);
    ASSERT_EQ(ours.result, kConverted);
    double approx[3];
    PKestrovaOptions opt;
    PRinexConverter::FindApproxPosition(opt, ours.files, approx);
    ASSERT_NE(approx[0], 0.0);

    {
        std::ofstream conf(dir / "spp.conf");
        conf << "pos1-posmode=single\npos1-navsys=1\npos1-elmask=10\n"
                "pos1-ionoopt=brdc\npos1-tropopt=saas\nout-solformat=xyz\n";
    }
    const std::string cmd = "rnx2rtkp -k '" + (dir / "spp.conf").string() + "' -o '" +
                            (dir / "spp.pos").string() + "' '" + ours.files.obsOutput + "' '" +
                            ours.files.gpsNavOutput + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream pos(dir / "spp.pos");
    std::string line;
    int solutions = 0;
    while (std::getline(pos, line)) {
        if (line.empty() || line[0] == '%')
            continue;
        std::istringstream is(line);
        std::string date, time;
        double x, y, z;
        ASSERT_TRUE(is >> date >> time >> x >> y >> z) << line;
        const double d = std::hypot(x - approx[0], y - approx[1], z - approx[2]);
        EXPECT_LT(d, 10.0) << line;
        ++solutions;
    }
    EXPECT_GT(solutions, 10);
}

// The OEMV file's raw-subframe ephemerides re-encoded as decoded-ephemeris
// logs (testdata/log/obsnav/make_gpsephem.py) give the same navigation file,
// record for record, but for the codes on L2 and the L2 P flag, which the
// decoded log does not carry.
TEST(ConverterRealFile, DecodedEphemerisLogsWriteTheNavigationFileOfTheRawSubframes)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    const std::filesystem::path decoded = testsupport::testdataRoot() / "log/obsnav/gpsephem.gps";
    testsupport::TempDir rawDir, decodedDir;
    const Converted raw = ConvertFile(path, rawDir);
    const Converted mine = ConvertFile(path, decodedDir, decoded);
    ASSERT_EQ(raw.result, kConverted);
    ASSERT_EQ(mine.result, kConverted);
    EXPECT_EQ(mine.counts.gpsOrbits, raw.counts.gpsOrbits);
    EXPECT_EQ(rinexcheck::Check(mine.files.gpsNavOutput, rinexcheck::Kind::GpsNavigation), "");

    NavHeader rawHeader, header;
    const auto rawNav = readRinexNav(raw.files.gpsNavOutput, rawHeader);
    const auto nav = readRinexNav(mine.files.gpsNavOutput, header);
    ASSERT_EQ(nav.size(), rawNav.size());
    ASSERT_FALSE(nav.empty());
    EXPECT_EQ(header.alpha.has_value(), rawHeader.alpha.has_value());
    EXPECT_EQ(header.deltaUtc.has_value(), rawHeader.deltaUtc.has_value());
    // v: ... IDOT L2codes week L2P URA health TGD IODC ttm fit
    const std::set<size_t> notCarried = {20, 22};
    for (size_t i = 0; i < rawNav.size(); ++i) {
        SCOPED_TRACE("G" + std::to_string(rawNav[i].prn) + " #" + std::to_string(i));
        EXPECT_EQ(nav[i].prn, rawNav[i].prn);
        EXPECT_EQ(nav[i].tocOfWeek, rawNav[i].tocOfWeek);
        ASSERT_EQ(nav[i].v.size(), rawNav[i].v.size());
        for (size_t k = 0; k < rawNav[i].v.size(); ++k) {
            if (notCarried.count(k)) {
                EXPECT_EQ(nav[i].v[k], 0.0) << "value " << k;
            } else if (!std::isnan(rawNav[i].v[k])) {
                EXPECT_EQ(nav[i].v[k], rawNav[i].v[k]) << "value " << k;
            }
        }
    }
}

namespace {

// FNV-1a of a file's text without its run date line.
uint64_t Fingerprint(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 0;
    uint64_t h = 14695981039346656037ull;
    for (std::string line; std::getline(in, line);) {
        if (line.find("PGM / RUN BY / DATE") != std::string::npos)
            continue;
        line += '\n';
        for (unsigned char c : line)
            h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

struct KnownOutput {
    const char* path;
    const char* orbits;  // null: the same file
    uint64_t obs, gpsNav, gloNav;
};

}  // namespace

// Every byte of the three outputs stays what it was when these fingerprints
// were taken: the reading and formatting may change, the files may not.
TEST(ConverterRealFile, OutputsStayByteForByteTheSame)
{
    const KnownOutput kKnown[] = {
        {"rcvraw/oem3_20090410.gps", nullptr, 8965622335488408807ull, 3327839093758147533ull,
         9773430788453802989ull},
        {"rcvraw/oemv_200911218.gps", nullptr, 7150210136933107557ull, 4914089353891909805ull,
         15721120895540469361ull},
        {"rcvraw/ss2_20080517.log", nullptr, 17127516338831188310ull, 7669341556129451366ull,
         9773430788453802989ull},
        {"rcvraw/cres_20080526.bin", nullptr, 5931063650678140870ull, 10029184107772128331ull,
         9773430788453802989ull},
        {"ashtech/blt03a97.149", "ashtech/elt03a97.149", 4038094904114698725ull, 10526567741448485676ull,
         9773430788453802989ull},
    };
    // Whether the receiver that read the header converts or a new one.
    for (const bool headerReceiver : {false, true})
        for (const KnownOutput& k : kKnown) {
            ORBELLE_REAL_DATA(path, k.path);
            ORBELLE_REAL_DATA(orbits, k.orbits ? k.orbits : k.path);
            testsupport::TempDir dir;
            const Converted ours = ConvertFile(path, dir, orbits, headerReceiver);
            ASSERT_EQ(ours.result, kConverted) << k.path << headerReceiver;
            EXPECT_EQ(Fingerprint(ours.files.obsOutput), k.obs) << k.path << headerReceiver;
            EXPECT_EQ(Fingerprint(ours.files.gpsNavOutput), k.gpsNav) << k.path << headerReceiver;
            EXPECT_EQ(Fingerprint(ours.files.gloNavOutput), k.gloNav) << k.path << headerReceiver;
        }
}
