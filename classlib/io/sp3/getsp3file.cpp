#include "classlib/io/sp3/getsp3file.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "classlib/io/ncolumns.h"

namespace kestrova {
namespace {

// Longer than any SP3 line (80 columns; SP3-d comments up to 80 as well).
constexpr int kMaxLine = 256;

// The next line as getline(kMaxLine) gives it (a longer line goes on as the
// next one, text ends at a NUL, an empty line ends the reading), without the
// CR of a CR LF, in text; its length, or -1 when there is none. Bytes come
// from the stream's buffer into one on the stack: every line of the file
// passes here.
int readLine(std::istream& in, char (&text)[kMaxLine])
{
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return -1;
    }
    std::streambuf& buf = *in.rdbuf();
    int n = 0;
    int c = buf.sgetc();
    while (n < kMaxLine - 1 && c != EOF && c != '\n') {
        text[n++] = static_cast<char>(c);
        c = buf.snextc();
    }
    if (c == EOF)
        in.setstate(n == 0 ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    else if (c == '\n')
        buf.sbumpc();
    n = static_cast<int>(strnlen(text, static_cast<size_t>(n)));
    if (n == 0)
        return -1;
    return text[n - 1] == '\r' ? n - 1 : n;
}

bool readLine(std::istream& in, NCString& line)
{
    char text[kMaxLine];
    const int n = readLine(in, text);
    if (n < 0)
        return false;
    line.Assign(text, n);
    return true;
}

int kindOf(char c)
{
    switch (c) {
    case 'a': case 'A': return 1;
    case 'b': case 'B': return 2;
    case 'c': case 'C': return 3;
    case 'd': case 'D': return 4;
    default: return 0;
    }
}

bool isMissing(double v) { return v == 0.0 || 1e9 - std::fabs(v) <= 1.0; }

}  // namespace

bool ReadSP3Header(std::istream& in, NSP3Header& h)
{
    try {
        NCString line;
        if (!readLine(in, line) || line.Length() < 2 || line[0] != '#' || line[1] == '#')
            return false;
        h.kind = kindOf(line[1]);
        int n = 0;
        if (ColumnInt(Token(line, 6, " ").Chars(), &n))
            h.epochs = n;
        if (!readLine(in, line) || !line.CompareAt("##", 0, 2))
            return false;
        double v = 0;
        if (ColumnInt(Token(line, 1, " ").Chars(), &n))
            h.week = n;
        // Seconds beyond a week are no time of week: not kept.
        if (ColumnReal(Token(line, 2, " ").Chars(), &v) && v >= 0 && v <= 604800)
            h.seconds = static_cast<int32_t>(v);
        if (ColumnReal(Token(line, 3, " ").Chars(), &v))
            h.interval = static_cast<float>(v);
        if (ColumnInt(Token(line, 4, " ").Chars(), &n))
            h.mjd = n;
        if (ColumnReal(Token(line, 5, " ").Chars(), &v))
            h.fraction = v;
        if (!readLine(in, line) || !line.CompareAt("+ ", 0, 2))
            return false;
        if (!ColumnInt(Token(line, 1, " ").Chars(), &n) || n < 0)
            return false;
        h.satellites = n;
        // The satellite list continues on "+" lines, 17 to a line.
        for (int k = 1; k < (n + 16) / 17; ++k)
            if (!readLine(in, line) || !line.CompareAt("+ ", 0, 2))
                return false;
        return true;
    } catch (const NCException&) {
        return false;
    }
}

int IsSP3Stream(std::istream& in)
{
    NSP3Header h;
    return ReadSP3Header(in, h) ? h.kind : 0;
}

int IsSP3File(const NString& name)
{
    try {
        NCFile file(name, NCFile::ModeOf(std::ios::in | std::ios::binary));
        return IsSP3Stream(file);
    } catch (const NCException&) {
        return 0;
    }
}

int GetSP3Type(const NString& name) { return IsSP3File(name) != 0 ? kSP3FileType : 0; }

namespace {

// Where the stream stands, also after the end of the file was met.
std::streampos positionOf(std::istream& in)
{
    const std::ios::iostate state = in.rdstate();
    in.clear();
    const std::streampos p = in.tellg();
    in.clear(state);
    return p;
}

}  // namespace

NSP3PreciseOrbitLoader::NSP3PreciseOrbitLoader(const NString& name)
    : NSP3PreciseOrbitLoader(std::make_unique<NCFile>(name, NCFile::ModeOf(std::ios::in | std::ios::binary)))
{
}

NSP3PreciseOrbitLoader::NSP3PreciseOrbitLoader(std::unique_ptr<std::istream> in) : in_(std::move(in))
{
    if (!ReadSP3Header(*in_, header_))
        throw NXOrbitLoader(4);
    data_ = positionOf(*in_);
}

NSP3PreciseOrbitLoader::NSP3PreciseOrbitLoader(std::unique_ptr<std::istream> in, const NSP3Header& header)
    : in_(std::move(in)), header_(header), data_(positionOf(*in_))
{
}

NPreciseOrbit* NSP3PreciseOrbitLoader::ConvertPosition(std::string_view l) const
{
    // "PG01", "PR06", "P 05" (GPS in SP3-a), "PE11": the system, then the number.
    const char system = l.size() > 1 ? l[1] : ' ';
    int number = 0;
    if (!ColumnInt(ColumnField(l, 3, 2), &number))
        return nullptr;
    int satellite = 0;
    if ((system == ' ' || system == 'G') && number >= 1 && number <= 32)
        satellite = number;
    else if (system == 'R' && number >= 1 && number <= 24)
        satellite = number + 37;  // higher slots have no GLONASS number here
    else
        return nullptr;
    double x = 0, y = 0, z = 0, clock = 0;
    if (!ColumnReal(ColumnField(l, 5, 14), &x) || !ColumnReal(ColumnField(l, 19, 14), &y) ||
        !ColumnReal(ColumnField(l, 33, 14), &z) || !ColumnReal(ColumnField(l, 47, 14), &clock))
        return nullptr;
    // Zeros and 1e9 mark a missing position; 999999.999999 us a missing
    // clock, which leaves the position good.
    if (isMissing(x * 1000) || isMissing(y * 1000) || isMissing(z * 1000))
        return nullptr;
    const bool clockMissing = std::fabs(clock * 1e-6 - 1.0) <= 0.0001;
    auto* orbit = new (std::nothrow) NPreciseOrbit;
    if (!orbit)
        throw NXOrbitLoader(1);
    orbit->satellite = satellite;
    orbit->SetEpochPosition(epoch_, x * 1000, y * 1000, z * 1000, clockMissing ? 0.0 : clock * 1e-6);
    if (clockMissing)
        orbit->flags &= static_cast<uint8_t>(~NPreciseOrbit::kClockValid);
    return orbit;
}

NOrbit* NSP3PreciseOrbitLoader::GetOrbit(int mode)
{
    try {
        if (mode == kReadFirst) {
            in_->clear();
            in_->seekg(data_);
            inEpoch_ = false;
            unnumbered_ = 0;
            unnumberedSlots_.clear();
        }
        // Every record line of an epoch is read, whatever the header counts:
        // an epoch ends at the next epoch line.
        // Lines are read in place: records of every length pass here.
        char text[kMaxLine];
        for (int n; (n = readLine(*in_, text)) >= 0;) {
            const std::string_view l(text, static_cast<size_t>(n));
            const char first = l.empty() ? '\0' : l[0];
            if (first == '*') {
                int y = 0, mo = 0, d = 0, h = 0, mi = 0;
                double s = 0;
                inEpoch_ = ColumnInt(ColumnField(l, 4, 4), &y) &&
                           ColumnInt(ColumnField(l, 9, 2), &mo) &&
                           ColumnInt(ColumnField(l, 12, 2), &d) &&
                           ColumnInt(ColumnField(l, 15, 2), &h) &&
                           ColumnInt(ColumnField(l, 18, 2), &mi) &&
                           ColumnReal(ColumnField(l, 21, 11), &s);
                if (inEpoch_) {
                    ::NGPSTime t;
                    t.SetDateTime(y, mo, d, h, mi, std::floor(s));
                    epoch_ = t;
                    inEpoch_ = !t.IsZero();
                }
            } else if (l.starts_with("EOF")) {
                return nullptr;
            } else if (inEpoch_ && first == 'P') {
                if (NPreciseOrbit* orbit = ConvertPosition(l))
                    return orbit;
                int slot = 0;
                if (l.size() > 1 && l[1] == 'R' && ColumnInt(ColumnField(l, 3, 2), &slot) && slot > 24) {
                    ++unnumbered_;
                    unnumberedSlots_.insert(slot);
                }
            }
        }
    } catch (const NXOrbitLoader&) {
        throw;
    } catch (const NCException&) {
    }
    return nullptr;
}

std::string NSP3PreciseOrbitLoader::UnnumberedMessage() const
{
    if (unnumbered_ == 0)
        return {};
    std::string slots;
    for (int slot : unnumberedSlots_)
        slots += (slots.empty() ? "R" : ", R") + std::to_string(slot);
    return std::to_string(unnumbered_) + " positions of GLONASS slots " + slots +
           " were not read: satellites are numbered for GLONASS slots 1 to 24 only.";
}

NSP3PreciseOrbitLoader* GetSP3OrbitLoader(const NString& name)
{
    std::unique_ptr<NCFile> file;
    try {
        file = std::make_unique<NCFile>(name, NCFile::ModeOf(std::ios::in | std::ios::binary));
    } catch (const NCException&) {
        return nullptr;
    }
    return GetSP3OrbitLoader(std::move(file));
}

NSP3PreciseOrbitLoader* GetSP3OrbitLoader(std::unique_ptr<std::istream> in)
{
    // The header is read once: the loader goes on from where the test stopped.
    NSP3Header header;
    if (!ReadSP3Header(*in, header) || header.kind == 0)
        return nullptr;
    try {
        return new NSP3PreciseOrbitLoader(std::move(in), header);
    } catch (const NCException&) {
        throw;
    } catch (...) {
        throw NCException(0, "getsp3file", __LINE__, nullptr, nullptr, nullptr);
    }
}

}  // namespace kestrova
