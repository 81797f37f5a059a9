/*
 * Turns receiver files and RTKLIB's RINEX output into plain structures, so that tests can compare
 * the decoders with an independent reading of the same bytes. frameFile cuts a receiver file into
 * messages, while runConvbin has convbin write obs.rnx, nav.rnx and gnav.rnx, which must exist
 * before the three readers are called on them. The readers take RINEX 2 by fixed columns through
 * num, which gives NAN for a blank field. Observations are keyed by millisecond of the GPS week
 * and satellite name, so a decoder's time converts directly to a key.
 */
#include "classlib/log/obsnav/tests/rinexoracle.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "classlib/io/ncfile.h"

namespace obsnavtest {

std::vector<Frame> frameFile(const std::filesystem::path& file)
{
    std::vector<Frame> frames;
    NCBinaryFile f(file.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    while (out.ReadNext(f) == 1) {
        const unsigned char* m = out.GetMessage();
        int n = out.GetMessageLength();
        Frame fr{out.GetLogCode(), std::vector<unsigned char>(m, m + n)};
        // A frame with another first byte is taken as text: the added zero ends it as a C string
        // and makes bytes one longer than the message.
        if (m[0] != 0xAA)
            fr.bytes.push_back(0);
        frames.push_back(std::move(fr));
    }
    return frames;
}

// Returns an empty string on success and the reason otherwise. dir should be fresh, since
// copy_file throws when input.bin is already there.
std::string runConvbin(const std::filesystem::path& input, const std::string& format,
                       const std::string& fakeDate, const std::filesystem::path& dir)
{
    if (std::system("command -v convbin >/dev/null && command -v faketime >/dev/null") != 0)
        return "convbin or faketime missing: install the packages of scripts/deps/obsnav.txt";
    std::filesystem::copy_file(input, dir / "input.bin");
    // Version 2.11 fixes the columns the readers rely on. Running inside dir keeps the output
    // there, and -oi, -ot and -ol ask for the header lines that readRinexNav looks for.
    std::string cmd = "cd '" + dir.string() + "' && faketime '" + fakeDate + "' convbin -r " +
                      format + " -v 2.11 -od -os -oi -ot -ol -o obs.rnx -n nav.rnx -g gnav.rnx" +
                      " input.bin >convbin.log 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return "convbin failed: " + cmd;
    return {};
}

namespace {

double num(const std::string& line, size_t pos, size_t len)
{
    // A line may end early when its last fields are blank, so a start past the end counts as blank
    // too. Blank must stay distinct from 0, which is a value.
    if (pos >= line.size())
        return NAN;
    std::string s = line.substr(pos, len);
    // strtod knows no D exponent, so 1.5D-05 has to become 1.5E-05 or it would stop at 1.5.
    for (char& c : s)
        if (c == 'D' || c == 'd')
            c = 'E';
    if (s.find_first_not_of(' ') == std::string::npos)
        return NAN;
    return std::strtod(s.c_str(), nullptr);
}

// GPS time of week of a calendar epoch (GPS time scale), ms.
long long msOfWeek(int y, int mo, int d, int h, int mi, double s)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    time_t days = timegm(&t) / 86400;   // days since 1970-01-01 (a Thursday)
    // The GPS week starts on Sunday, as this count does. For 10 April 2009 days is 14344 and
    // (14344 + 4) % 7 = 5, a Friday; at 15:23:12 the result is 487392000 ms.
    long long dow = (days + 4) % 7;      // 0 = Sunday
    return std::llround(((dow * 24 + h) * 60 + mi) * 60000.0 + s * 1000.0);
}

int fullYear(int yy) { return yy < 80 ? 2000 + yy : 1900 + yy; }

}  // namespace

std::map<ObsKey, ObsValues> readRinexObs(const std::filesystem::path& file, std::map<ObsKey, ObsValues>* lli)
{
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> types;
    while (std::getline(in, line)) {
        if (line.find("# / TYPES OF OBSERV") != std::string::npos) {
            // A long list of types continues on further lines with the same label, and appending
            // keeps the order in which the values appear.
            std::istringstream is(line.substr(6, 54));
            std::string t;
            while (is >> t)
                types.push_back(t);
        }
        if (line.find("END OF HEADER") != std::string::npos)
            break;
    }
    std::map<ObsKey, ObsValues> out;
    while (std::getline(in, line)) {
        if (line.size() < 32)
            continue;
        int yy = std::atoi(line.substr(1, 2).c_str()), mo = std::atoi(line.substr(4, 2).c_str()),
            d = std::atoi(line.substr(7, 2).c_str()), h = std::atoi(line.substr(10, 2).c_str()),
            mi = std::atoi(line.substr(13, 2).c_str());
        double s = std::strtod(line.substr(15, 11).c_str(), nullptr);
        int nsat = std::atoi(line.substr(29, 3).c_str());
        std::vector<std::string> sats;
        std::string satLine = line;
        for (int k = 0; k < nsat; ++k) {
            if (k > 0 && k % 12 == 0)
                std::getline(in, satLine);
            std::string sat = satLine.substr(32 + 3 * (k % 12), 3);
            if (sat[1] == ' ')
                sat[1] = '0';
            sats.push_back(sat);
        }
        long long ms = msOfWeek(fullYear(yy), mo, d, h, mi, s);
        for (const std::string& sat : sats) {
            ObsValues v, flags;
            std::string obsLine;
            for (size_t k = 0; k < types.size(); ++k) {
                // Five values share a line, 16 columns each: 14 for the number, then the
                // loss-of-lock digit. For k = 7 that is column 32 of the second line, with the
                // digit at 46. Blank lines must be read as well, or the next satellite would start
                // on the wrong one.
                if (k % 5 == 0)
                    std::getline(in, obsLine);
                double x = num(obsLine, 16 * (k % 5), 14);
                if (!std::isnan(x))
                    v[types[k]] = x;
                const size_t at = 16 * (k % 5) + 14;
                if (at < obsLine.size() && obsLine[at] >= '0' && obsLine[at] <= '9')
                    flags[types[k]] = obsLine[at] - '0';
            }
            out[ObsKey{ms, sat}] = v;
            if (lli)
                (*lli)[ObsKey{ms, sat}] = flags;
        }
    }
    return out;
}

std::vector<NavRecord> readRinexNav(const std::filesystem::path& file, NavHeader& header)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::array<double, 4> a{};
        for (int k = 0; k < 4; ++k)
            a[k] = num(line, 2 + 12 * k, 12);
        if (line.find("ION ALPHA") != std::string::npos)
            header.alpha = a;
        if (line.find("ION BETA") != std::string::npos)
            header.beta = a;
        if (line.find("DELTA-UTC") != std::string::npos)
            header.deltaUtc = std::array<double, 4>{num(line, 3, 19), num(line, 22, 19),
                                                    num(line, 41, 9), num(line, 50, 9)};
        if (line.find("LEAP SECONDS") != std::string::npos)
            header.leapSeconds = std::atoi(line.substr(0, 6).c_str());
        if (line.find("END OF HEADER") != std::string::npos)
            break;
    }
    std::vector<NavRecord> out;
    while (std::getline(in, line)) {
        if (line.size() < 22)
            continue;
        NavRecord r;
        r.prn = std::atoi(line.substr(0, 2).c_str());
        int yy = std::atoi(line.substr(3, 2).c_str()), mo = std::atoi(line.substr(6, 2).c_str()),
            d = std::atoi(line.substr(9, 2).c_str()), h = std::atoi(line.substr(12, 2).c_str()),
            mi = std::atoi(line.substr(15, 2).c_str());
        double s = num(line, 17, 5);
        r.tocOfWeek = msOfWeek(fullYear(yy), mo, d, h, mi, s) / 1000.0;
        for (int k = 0; k < 3; ++k)
            r.v.push_back(num(line, 22 + 19 * k, 19));
        // Seven lines of four follow the three clock terms, so item k of line l is v[3 + 4 * l +
        // k], and the first item of the third line is v[11]. Blank fields are stored as NAN to
        // hold these positions.
        for (int l = 0; l < 7; ++l) {
            std::getline(in, line);
            for (int k = 0; k < 4; ++k)
                r.v.push_back(num(line, 3 + 19 * k, 19));
        }
        out.push_back(r);
    }
    return out;
}

std::vector<GloRecord> readRinexGloNav(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find("END OF HEADER") != std::string::npos)
            break;
    std::vector<GloRecord> out;
    while (std::getline(in, line)) {
        if (line.size() < 22)
            continue;
        GloRecord r;
        r.slot = std::atoi(line.substr(0, 2).c_str());
        r.tauN = num(line, 22, 19);
        r.gammaN = num(line, 41, 19);
        r.frameTime = num(line, 60, 19);
        // There is a line for each axis with position, velocity, acceleration and a fourth value,
        // so the three positions are v[0], v[4] and v[8].
        for (int l = 0; l < 3; ++l) {
            std::getline(in, line);
            for (int k = 0; k < 4; ++k)
                r.v.push_back(num(line, 3 + 19 * k, 19));
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace obsnavtest
