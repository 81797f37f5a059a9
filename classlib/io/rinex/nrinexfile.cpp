/*
 * Reads RINEX text line by line in both directions, recognises header lines by the label in column
 * 61 on, and takes the header summary. The Open overloads store name and mode and end in the one
 * without arguments, which opens the stream and, through OpenAndRead, runs the virtual ReadHeader.
 * The stream position is the state the methods share: a step back leaves it at a line start, so
 * that calls can be chained. RewindToData brings it to the first data line.
 */
#include "classlib/io/rinex/nrinexfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "classlib/io/ncolumns.h"

namespace kestrova {
namespace {

struct LabelRow {
    const char* text;
    // Leading characters that must match: END OF HEADER compares 12 of its 13, so its last letter
    // does not matter.
    int compared;
};

// Row index = label code. "ANTENNA DELTA H/E/N" compares 7 characters, so
// every label that begins with ANTENNA (the version 3 ones too) is code 9.
constexpr LabelRow kLabels[] = {
    {"RINEX VERSION / TYPE", 20}, {"PGM / RUN BY / DATE", 18},   {"COMMENT", 7},
    {"MARKER NAME", 11},          {"MARKER NUMBER", 13},         {"OBSERVER / AGENCY", 17},
    {"REC # / TYPE / VERS", 19},  {"ANT # / TYPE", 12},          {"APPROX POSITION X", 16},
    {"ANTENNA DELTA H/E/N", 7},   {"WAVELENGTH FACT L1/2", 19},  {"# / TYPES OF OBSERV", 18},
    {"INTERVAL", 7},              {"TIME OF FIRST OBS", 15},     {"TIME OF LAST OBS", 15},
    {"RCV CLOCK OFFS APPL", 9},   {"# OF SATELLITES", 14},       {"PRN / # OF OBS", 13},
    {"END OF HEADER", 12},        {"ION ALPHA", 8},              {"ION BETA", 7},
    {"DELTA-UTC", 8},             {"LEAP SECONDS", 11},          {"CORR TO SYSTEM TIME", 18},
    {"SYS / # / OBS TYPES", 18},  {"MARKER TYPE", 10},           {"ANTENNA: DELTA X/Y/Z", 19},
    {"ANTENNA: PHASECENTER", 19}, {"ANTENNA: B.SIGHT XYZ", 19},  {"ANTENNA: ZERODIR AZI", 19},
    {"ANTENNA: ZERODIR XYZ", 18}, {"CENTER OF MASS: XYZ", 18},   {"SIGNAL STRENGTH UNIT", 19},
    {"SYS / DCBS APPLIED", 17},   {"SYS / PCVS APPLIED", 17},    {"SYS / SCALE FACTOR", 17},
};

bool sameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Columns count from 1, so c must not be 0. A column past the end gives NUL, which fails the
// comparisons with blanks, digits and letters.
char column(std::string_view line, size_t c) { return c <= line.size() ? line[c - 1] : '\0'; }

constexpr int kBinary = static_cast<int>(std::ios::binary);
constexpr int kRead = static_cast<int>(std::ios::in);

}  // namespace

NCString RinexTrimmedField(std::string_view line, int first, int width)
{
    return NCString(std::string(TrimBlanks(ColumnField(line, first, width))).c_str());
}

NGPSTime RinexCalendarTime(std::string_view l)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    ::NGPSTime t;
    // All six fields must read before t is set, so a half-readable date leaves the time at its
    // default.
    if (ColumnInt(ColumnField(l, 1, 6), &y) && ColumnInt(ColumnField(l, 7, 6), &mo) &&
        ColumnInt(ColumnField(l, 13, 6), &d) && ColumnInt(ColumnField(l, 19, 6), &h) &&
        ColumnInt(ColumnField(l, 25, 6), &mi) && ColumnReal(ColumnField(l, 31, 13), &s))
        t.SetDateTime(y, mo, d, h, mi, s);
    return t;
}

int ClassifyRinexLabel(std::string_view line)
{
    if (line.size() <= 60)
        return kLabelUnknown;
    const std::string_view label = line.substr(60, 20);
    for (int code = 0; code < static_cast<int>(std::size(kLabels)); ++code) {
        const std::string_view text = kLabels[code].text;
        const size_t n = static_cast<size_t>(kLabels[code].compared);
        if (label.size() >= n && sameNoCase(label.substr(0, n), text.substr(0, n)))
            return code;
    }
    // This code is one past the last row of kLabels. A row added there would take the same number,
    // so the two must change together.
    return kLabelUnknown;
}

bool IsRinexCommentOrBlank(const NString& line)
{
    const std::string_view l = TextOf(line);
    // A longer line counts by its label alone: 80 blanks give false.
    if (l.size() > 60)
        return l.size() >= 67 && sameNoCase(l.substr(60, 7), "COMMENT");
    return l.find_first_not_of(' ') == std::string_view::npos;
}

bool IsRinexEpochLine(const NString& line)
{
    const std::string_view l = TextOf(line);
    auto blankOrDigit = [](char c) { return c == ' ' || (c >= '0' && c <= '9'); };
    // An event line without satellites may end at its flag (column 29).
    return l.size() >= 29 && column(l, 28) == ' ' && (l.size() == 29 || column(l, 30) == ' ') &&
           column(l, 29) >= '0' && column(l, 29) < '7' && column(l, 1) == ' ' && column(l, 4) == ' ' &&
           blankOrDigit(column(l, 2)) && blankOrDigit(column(l, 3)) && ClassifyRinexLabel(l) == kLabelUnknown;
}

bool NRinexHeader::Read(NRinexDataFile& file)
{
    NCString line;
    do {
        if (!file.ReadLine(line))
            return false;
    } while (ClassifyRinexLabel(line) == kLabelComment);
    if (ClassifyRinexLabel(line) != kLabelVersionType)
        return false;
    const std::string_view l = TextOf(line);
    double v = 0;
    if (ColumnReal(ColumnField(l, 1, 9), &v))
        version = static_cast<float>(v);
    fileType = column(l, 21);
    if (fileType != 'G' && fileType != 'M' && fileType != 'N' && fileType != 'O')
        return false;
    system = column(l, 41) == ' ' ? 'G' : column(l, 41);
    // From version 3 on any capital letter is a system: 'E' passes with 3.02 and fails with 2.11.
    const bool version3 = version >= 3 && column(l, 41) >= 'A' && column(l, 41) <= 'Z';
    if (system != 'G' && system != 'M' && system != 'R' && system != 'T' && !version3)
        return false;
    do {
        if (!file.ReadLine(line))
            return false;
    } while (ClassifyRinexLabel(line) == kLabelComment);
    const int code = ClassifyRinexLabel(line);
    if (code == kLabelProgram) {
        program = RinexTrimmedField(TextOf(line), 1, 20);
        runBy = RinexTrimmedField(TextOf(line), 21, 20);
        date = RinexTrimmedField(TextOf(line), 41, 20);
    }
    // The end of the header as second line is refused; it has been consumed, so a parser going on
    // from here would not meet it.
    return code != kLabelEndOfHeader;
}

void NRinexDataFile::Open()
{
    // Every overload comes through here, so this one line makes positions exact for all of them.
    mode_ |= kBinary;
    NCFile::Open();
    OpenAndRead();
}

void NRinexDataFile::Open(int mode, int protection)
{
    // Tested before the members are stored, so a refused call leaves the mode and protection of
    // the open file as they were.
    if (IsOpen())
        NC_THROW(NXFile, NXFile::kAlreadyOpen);
    mode_ = mode;
    protection_ = protection;
    Open();
}

void NRinexDataFile::Open(const NString& name, int mode, int protection)
{
    if (IsOpen())
        NC_THROW(NXFile, NXFile::kAlreadyOpen);
    name_ = name;
    Open(mode, protection);
}

void NRinexDataFile::Open(const char* name, int mode, int protection)
{
    Open(NString(name ? name : ""), mode, protection);
}

void NRinexDataFile::OpenAndRead()
{
    if (mode_ & kRead)
        ReadHeader();
}

long NRinexDataFile::Position()
{
    const std::ios::iostate state = rdstate();
    // With eofbit set after the last line, tellg can answer -1. The state is cleared for the
    // question and then put back, so that eof() still holds for ReadLine.
    clear();
    const long p = static_cast<long>(tellg());
    clear(state);
    return p;
}

bool NRinexDataFile::ReadLine(NCString& line)
{
    lastLineBytes_ = 0;
    if (eof() || !good())
        return false;
    char text[kMaxLine + 1];
    int n = 0;
    int c = 0;
    if (NCMemoryBuffer* memory = Memory()) {
        // Bytes in memory are searched for the line end in place.
        const std::string_view ahead = memory->Ahead();
        const size_t reach = std::min<size_t>(ahead.size(), kMaxLine);
        const char* end = reach ? static_cast<const char*>(std::memchr(ahead.data(), '\n', reach)) : nullptr;
        n = static_cast<int>(end ? end - ahead.data() : static_cast<long>(reach));
        // Three outcomes: a line end was found, the data ran out, or the line was cut at kMaxLine.
        // A line of 300 bytes comes back as 255 and then 45, as it does from the stream branch.
        c = end ? '\n' : n < kMaxLine ? EOF : 0;
        if (n > 0)
            std::memcpy(text, ahead.data(), static_cast<size_t>(n));
        memory->Skip(n + (end ? 1 : 0));
    } else {
        // Bytes come straight from the stream's buffer into one on the
        // stack: every line is read, so a call and an append per byte
        // weighed on every reader.
        std::streambuf& in = *rdbuf();
        // The count is tested first, so that the byte after a full line stays in the buffer for
        // the next call.
        while (n < kMaxLine && (c = in.sbumpc()) != EOF && c != '\n')
            text[n++] = static_cast<char>(c);
    }
    // Neither branch sets the stream state itself. A file "AB" LF gives "AB", then an empty line
    // that sets eofbit here, and false on the third call.
    if (c == EOF)
        clear(std::ios::eofbit);
    // Counted before the CR is dropped: "AB" CR LF is 4 bytes, though the line holds 2 characters.
    lastLineBytes_ = n + (c == '\n' ? 1 : 0);
    if (n > 0 && text[n - 1] == '\r')
        --n;
    text[n] = '\0';
    line = text;
    return true;
}

bool NRinexDataFile::StepBackLine(NCString& line)
{
    clear();
    const long p = static_cast<long>(tellg());
    if (p <= 0)
        return false;
    // The window holds the kBackwardReach bytes before p: for p = 1000 it starts at 820.
    const long w = std::max(0L, p - kBackwardReach);
    // On the stack: every step back of the backward search comes here.
    char buf[kBackwardReach];
    seekg(w);
    read(buf, static_cast<std::streamsize>(p - w));
    const long n = static_cast<long>(gcount());
    clear();
    // The line's own end is passed over first, or the search below would stop on it at once. For
    // "AB" LF "CD" LF and p = 6, the text ends at index 4, the search stops on the LF at 2, and
    // "CD" starts at 3.
    long i = n - 1;
    if (i >= 0 && buf[static_cast<size_t>(i)] == '\n')
        --i;
    // One CR is dropped as ReadLine drops it, also from a last line without LF.
    if (i >= 0 && buf[static_cast<size_t>(i)] == '\r')
        --i;
    const long last = i;
    while (i >= 0 && buf[static_cast<size_t>(i)] != '\n')
        --i;
    // With w = 0 the start of the file begins the line, so no earlier LF is needed.
    if (i < 0 && w > 0) {
        // The line does not fit in the reach.
        seekg(p);
        return false;
    }
    const long first = i + 1;
    // The cut shortens the text alone; the position still moves to the true start of the line.
    const long count = std::min<long>(last - first + 1, kMaxPreviousLine);
    // Text ends at a NUL, as forward.
    line.Assign(buf + first, static_cast<int>(std::max(0L, count)));
    seekg(w + first);
    return true;
}

bool NRinexDataFile::ReadPreviousLine(NCString& line)
{
    clear();
    const long p = static_cast<long>(tellg());
    NCString ending;
    if (!StepBackLine(ending))
        return false;
    // The start of the line stepped over, where the file is left. From the end of "AB" LF "CD" LF
    // this is 3: "AB" is returned, and the next call steps back from there.
    const long next = Position();
    if (!StepBackLine(line)) {
        // At the first line the file stays at 0, and further calls return false. Before a line
        // beyond the reach the old position is restored.
        seekg(next == 0 ? 0 : p);
        return false;
    }
    seekg(next);
    return true;
}

void NRinexDataFile::SkipHeader()
{
    NCString line;
    if (!ReadLine(line))
        throw NXRinexDataFile(NXRinexDataFile::kLineMissing);
    while (ClassifyRinexLabel(line) != kLabelEndOfHeader) {
        if (!ReadLine(line))
            throw NXRinexDataFile(NXRinexDataFile::kLineMissing);
        // A blank line right before the data stands for END OF HEADER.
        if (TrimBlanks(TextOf(line)).empty()) {
            // The next line is judged by its first two columns, because a one-digit number such as
            // " 5" has its digit in the second. Both bytes stay unread, so the file is at the
            // first data line on return.
            const int a = peek();
            if (a == EOF)
                continue;  // the next read reports the missing end
            get();
            const int b = peek();
            unget();
            if (std::isdigit(a) || (b != EOF && std::isdigit(b)))
                return;
        }
    }
}

void NRinexDataFile::ReadHeader()
{
    // A repeated call may come from anywhere in the file, and the summary is read from the current
    // position.
    Seek(0, 0, true);
    if (!header.Read(*this))
        throw NXRinexDataFile(NXRinexDataFile::kNotRinex);
}

void NRinexDataFile::RewindToData()
{
    // SkipHeader searches forward from where the file stands; started among the data it would run
    // to the end and throw kLineMissing.
    Seek(0, 0, true);
    SkipHeader();
}

}  // namespace kestrova
