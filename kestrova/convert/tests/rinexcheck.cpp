/*
 * Tests the layout of RINEX 2 text, stops at the first fault and returns a text that describes it.
 * Check loads the whole file, walks the header up to END OF HEADER and goes on from the same index
 * through the body. The header pass leaves behind the number of observation types, from which the
 * body pass works out how many lines each satellite takes. Numbers in navigation records go
 * through IsDNumber. SplitLines and ReadLines stand apart: they only cut a text or a file into
 * lines for a caller.
 */
#include "kestrova/convert/tests/rinexcheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>

namespace rinexcheck {

namespace {

const std::set<std::string> kObsLabels = {
    "RINEX VERSION / TYPE", "PGM / RUN BY / DATE", "COMMENT", "MARKER NAME", "MARKER NUMBER",
    "OBSERVER / AGENCY", "REC # / TYPE / VERS", "ANT # / TYPE", "APPROX POSITION XYZ",
    "ANTENNA: DELTA H/E/N", "WAVELENGTH FACT L1/2", "# / TYPES OF OBSERV", "INTERVAL",
    "TIME OF FIRST OBS", "TIME OF LAST OBS", "# OF SATELLITES", "PRN / # OF OBS", "END OF HEADER"};
const std::set<std::string> kNavLabels = {
    "RINEX VERSION / TYPE", "PGM / RUN BY / DATE", "COMMENT", "ION ALPHA", "ION BETA",
    "DELTA-UTC: A0,A1,T,W", "CORR TO SYSTEM TIME", "LEAP SECONDS", "END OF HEADER"};

// Drops blanks on the right only, so a label that starts past column 61 keeps its leading blank
// and is not found in the sets.
std::string Trim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string At(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Blanks, an optional sign, ".dddddddddddd" (or "1.000000000000" where the
// mantissa rounded up), "D", a sign and two exponent digits.
bool IsDNumber(const std::string& f)
{
    size_t p = f.find_first_not_of(' ');
    if (p == std::string::npos)
        return false;
    if (f[p] == '+' || f[p] == '-')
        ++p;
    // Stepping over a leading 1 lets one dot test serve both forms. After a lone sign p equals the
    // size, which compare accepts and the next test refuses.
    if (f.compare(p, 2, "1.") == 0)
        ++p;
    if (p >= f.size() || f[p] != '.')
        return false;
    ++p;
    for (int k = 0; k < 12; ++k, ++p)
        if (p >= f.size() || !std::isdigit(static_cast<unsigned char>(f[p])))
            return false;
    // Exactly four characters must remain: in " +.518400000000D+06" p is 15 here and the size is
    // 19. A three-digit exponent is therefore refused.
    return f.size() == p + 4 && f[p] == 'D' && (f[p + 1] == '+' || f[p + 1] == '-') &&
           std::isdigit(static_cast<unsigned char>(f[p + 2])) &&
           std::isdigit(static_cast<unsigned char>(f[p + 3]));
}

}  // namespace

// "a\n\nb\n" gives "a", "" and "b": an empty line counts, a final newline starts no further line,
// and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// A file that cannot be opened gives an empty list, just as an empty file does.
std::vector<std::string> ReadLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

std::string Check(const std::string& path, Kind kind)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    if (lines.empty())
        return "empty file";
    const auto& labels = kind == Kind::Observation ? kObsLabels : kNavLabels;
    size_t i = 0;
    bool end = false;
    int types = 0;
    std::vector<long> valuesOfType;
    // The step also runs after END OF HEADER, so i then stands on the first line of the body.
    for (; i < lines.size() && !end; ++i) {
        const std::string& l = lines[i];
        // The width is tested first because the fixed columns read below rely on it.
        if (l.size() != 80)
            return At(int(i) + 1, "header line of " + std::to_string(l.size()) + " columns");
        const std::string label = Trim(l.substr(60));
        if (!labels.count(label))
            return At(int(i) + 1, "unknown label '" + label + "'");
        if (i == 0) {
            if (label != "RINEX VERSION / TYPE")
                return At(1, "first line is not RINEX VERSION / TYPE");
            const std::string version = kind == Kind::Observation ? "     2.11" : "     2.10";
            const char type = kind == Kind::Observation ? 'O' : kind == Kind::GpsNavigation ? 'N' : 'G';
            if (l.substr(0, 9) != version || l[20] != type)
                return At(1, "wrong version or file type");
        }
        if (label == "# / TYPES OF OBSERV") {
            // This line must come before the PRN / # OF OBS lines, since it sets their sums back
            // to zero.
            types = std::atoi(l.substr(0, 6).c_str());
            valuesOfType.assign(static_cast<size_t>(std::max(types, 0)), 0);
        }
        // After six columns for the satellite, each type has a count six columns wide, at most
        // nine to a line: type 2 (t = 1) is read from columns 13 to 18.
        if (label == "PRN / # OF OBS")
            for (size_t t = 0; t < valuesOfType.size() && 6 + 6 * t + 6 <= 60; ++t)
                valuesOfType[t] += std::atol(l.substr(6 + 6 * t, 6).c_str());
        end = label == "END OF HEADER";
    }
    if (!end)
        return "no END OF HEADER";
    // A type is announced only when some record holds a value of it.
    for (size_t t = 0; t < valuesOfType.size(); ++t)
        if (valuesOfType[t] == 0)
            return "observation type " + std::to_string(t + 1) + " has no value in the file";

    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() > 80 || l.find('\r') != std::string::npos)
            return At(int(i) + 1, "line longer than 80 columns");
        if (kind == Kind::Observation) {
            if (l.size() < 32 || l[0] != ' ' || l[3] != ' ')
                return At(int(i) + 1, "no epoch line");
            const int flag = l[28] - '0';
            const int n = std::atoi(l.substr(29, 3).c_str());
            if (flag == 2 || flag == 3) {
                // Here n counts lines to skip, not satellites.
                i += static_cast<size_t>(n);
                continue;
            }
            if (flag != 0)
                return At(int(i) + 1, "epoch flag " + std::to_string(flag));
            // The epoch line holds at most 12 satellites of three columns each: 8 make it 56
            // columns wide, 14 make it 68.
            if (l.size() != 32 + 3 * static_cast<size_t>(std::min(n, 12)))
                return At(int(i) + 1, "satellite list does not hold the count");
            // 13 to 24 satellites take one continuation line and 25 take two; without the - 1, 24
            // would ask for a second.
            const int continuation = n > 12 ? (n - 1) / 12 : 0;
            i += static_cast<size_t>(continuation);
            // Five values fit on a line and the division rounds up, so 7 types take two lines for
            // each satellite.
            const size_t perRecord = static_cast<size_t>((types + 4) / 5);
            for (size_t r = 0; r < perRecord * static_cast<size_t>(n); ++r)
                if (i + 1 + r >= lines.size() || lines[i + 1 + r].size() > 80)
                    return At(int(i + 2 + r), "missing or too long record line");
            // Leaves i on the last record line; the loop's own step reaches the next epoch.
            i += perRecord * static_cast<size_t>(n);
            continue;
        }
        // Navigation: a record line carries D-form numbers in 19 columns.
        const size_t first = l.compare(0, 3, "   ") == 0 ? 3 : 22;
        // An empty line ends here too: it does not begin with three blanks, so 22 columns are
        // asked of it.
        if (l.size() < first)
            return At(int(i) + 1, "short record line");
        for (size_t p = first; p < l.size(); p += 19) {
            // The last piece may come out shorter than 19, so stray characters after the last
            // number, blanks included, are a fault.
            const std::string f = l.substr(p, 19);
            if (f.size() != 19 || !IsDNumber(f))
                return At(int(i) + 1, "not a D19.12 number: '" + f + "'");
        }
    }
    return "";
}

}  // namespace rinexcheck
