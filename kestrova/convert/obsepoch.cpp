#include "kestrova/convert/obsepoch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kestrova {

namespace {

constexpr int kSatellitesPerLine = 12;
constexpr int kWidth = 14;

// "00" to "99": two digits per division.
struct DigitPairs {
    char text[200] = {};
    constexpr DigitPairs()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

// The decimal digits of v, the last one just before end; returns the first.
char* DigitsBefore(char* end, uint64_t v)
{
    while (v >= 100) {
        const auto pair = static_cast<unsigned>(v % 100);
        v /= 100;
        end -= 2;
        end[0] = kPairs.text[2 * pair];
        end[1] = kPairs.text[2 * pair + 1];
    }
    if (v >= 10) {
        end -= 2;
        end[0] = kPairs.text[2 * v];
        end[1] = kPairs.text[2 * v + 1];
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

// "%*d" for the small counts and calendar fields of the epoch line.
char* PutInt(char* p, int v, int width)
{
    if (v < 0 || v >= 1000000)
        return p + std::snprintf(p, 16, "%*d", width, v);
    char buf[8];
    char* end = buf + sizeof buf;
    const char* first = DigitsBefore(end, static_cast<uint64_t>(v));
    const int n = static_cast<int>(end - first);
    for (int i = n; i < width; ++i)
        *p++ = ' ';
    std::memcpy(p, first, static_cast<size_t>(n));
    return p + n;
}

// The value right-aligned in `width`, or as it is when it is wider.
char* PutAligned(char* p, const char* text, size_t n, size_t width)
{
    if (n < width) {
        std::memset(p, ' ', width - n);
        p += width - n;
    }
    std::memcpy(p, text, n);
    return p + n;
}

// " yy mm dd hh mm ss.sssssss": the calendar's seconds are whole ticks of
// 1e-7 s, so their digits are the tick count's ("%11.7f" prints the same).
char* PutEpochTime(char* p, const NGPSTime& time)
{
    const EpochCalendar c = CalendarOf(time);
    *p++ = ' ';
    if (c.TwoDigitYear() >= 0 && c.TwoDigitYear() < 100) {
        *p++ = static_cast<char>('0' + c.TwoDigitYear() / 10);
        *p++ = static_cast<char>('0' + c.TwoDigitYear() % 10);
    } else {
        p += std::snprintf(p, 16, "%02d", c.TwoDigitYear());
    }
    p = PutInt(p, c.month, 3);
    p = PutInt(p, c.day, 3);
    p = PutInt(p, c.hour, 3);
    p = PutInt(p, c.minute, 3);
    const long long ticks = std::llround(c.seconds * 1e7);
    if (ticks < 0 || ticks >= 1000000000)
        return p + std::snprintf(p, 32, "%11.7f", c.seconds);
    char buf[16];
    char* end = buf + sizeof buf;
    char* first = DigitsBefore(end, static_cast<uint64_t>(ticks % 10000000) + 10000000);
    first[0] = '.';  // over the leading 1 that kept the fraction's zeros
    first = DigitsBefore(first, static_cast<uint64_t>(ticks / 10000000));
    return PutAligned(p, first, static_cast<size_t>(end - first), 11);
}

char* PutLabel(char* p, int satellite)
{
    const int n = SatelliteLabelNumber(satellite);
    *p++ = SatelliteSystem(satellite);
    *p++ = static_cast<char>(n >= 10 ? '0' + n / 10 % 10 : ' ');
    *p++ = static_cast<char>('0' + n % 10);
    return p;
}

// Loss-of-lock indicator and the blank signal strength.
char* PutLli(char* p, bool continuous)
{
    *p++ = continuous ? '0' : '1';
    *p++ = ' ';
    return p;
}

char* PutBlanks(char* p, int n)
{
    std::memset(p, ' ', static_cast<size_t>(n));
    return p + n;
}

// "%14.3f", or 14 blanks for a value too wide for the field. Returns the
// end: 15 characters for the widest negative values, as printf gives.
char* PutFixed14_3(char* p, double value)
{
    if (!(std::fabs(value) < 9999999999.9995))
        return PutBlanks(p, kWidth);
    // The thousandths are rounded from the exact product: `scaled` plus the
    // residual that fma gives exactly. Below 2^52 the product's fraction and
    // its distance from one half are multiples of its last place, which the
    // residual never reaches, so only an exact half needs the residual: its
    // sign decides, and a true tie goes to the even neighbour as printf does.
    const double scaled = std::fabs(value) * 1000.0;
    const double residual = std::fma(std::fabs(value), 1000.0, -scaled);
    const double whole = std::floor(scaled);
    const double aboveHalf = scaled - whole - 0.5;
    auto units = static_cast<uint64_t>(whole);
    if (aboveHalf > 0.0 || (aboveHalf == 0.0 && (residual > 0.0 || (residual == 0.0 && units % 2 == 1))))
        ++units;
    char buf[32];
    char* end = buf + sizeof buf;
    // The thousandths with a leading 1 that keeps their zeros, then the dot
    // over that 1 and the whole part in front.
    char* first = DigitsBefore(end, units % 1000 + 1000);
    first[0] = '.';
    first = DigitsBefore(first, units / 1000);
    if (std::signbit(value))
        *--first = '-';
    return PutAligned(p, first, static_cast<size_t>(end - first), kWidth);
}

}  // namespace

bool IsWrittenSatellite(int satellite, bool gpsOnly)
{
    if (gpsOnly)
        return NSatMeas::IsGps(satellite);
    return satellite >= 1 && satellite <= 61;
}

void AppendFixed14_3(std::string& out, double value)
{
    char buf[kWidth + 2];
    out.append(buf, static_cast<size_t>(PutFixed14_3(buf, value) - buf));
}

void CountObsValues(const NSatMeas& m, int32_t counts[kValueKinds])
{
    auto given = [](double v) { return std::fabs(v) < 9999999999.9995 && std::round(v * 1000.0) != 0.0; };
    const bool civil = (m.flags & NSatMeas::kL2CivilCode) != 0;
    const double values[kValueKinds] = {m.L1, m.L2, m.C1, civil ? m.L2Code : 0.0, civil ? 0.0 : m.L2Code,
                                        m.D1, m.D2};
    for (int k = 0; k < kValueKinds; ++k)
        counts[k] += given(values[k]) ? 1 : 0;
}

void FormatEventLine(std::string& out, const NGPSTime& time, int flag, int records)
{
    char line[64];
    char* p = PutEpochTime(line, time);
    p += std::snprintf(p, 16, "  %d%3d\n", flag, records);
    out.append(line, static_cast<size_t>(p - line));
}

void FormatObsEpoch(std::string& out, const NReceiverEpoch& epoch, const ObsEpochLayout& layout)
{
    const int total = epoch.Count();
    int n = 0;
    for (int i = 0; i < total; ++i) {
        NSatMeas m;
        if (epoch.GetSatMeasAt(i, m) && IsWrittenSatellite(m.satellite, layout.gpsOnly))
            ++n;
    }
    // Written in place: the epoch line (with its continuations) takes at most
    // 69 characters per 12 satellites and a record at most two lines of 5
    // fields of at most 17.
    constexpr size_t kLinesPerSatellite = 2 * (5 * 17 + 1);
    const size_t at = out.size();
    out.resize(at + 80 + static_cast<size_t>(n) * (6 + kLinesPerSatellite));
    char* const begin = out.data() + at;
    char* p = PutEpochTime(begin, epoch.time);
    *p++ = ' ';
    *p++ = ' ';
    *p++ = '0';
    p = PutInt(p, n, 3);
    int onLine = 0;
    for (int i = 0; i < total; ++i) {
        NSatMeas m;
        if (!epoch.GetSatMeasAt(i, m) || !IsWrittenSatellite(m.satellite, layout.gpsOnly))
            continue;
        if (onLine == kSatellitesPerLine) {
            *p++ = '\n';
            p = PutBlanks(p, 32);
            onLine = 0;
        }
        p = PutLabel(p, m.satellite);
        ++onLine;
    }
    *p++ = '\n';

    for (int i = 0; i < total; ++i) {
        NSatMeas m;
        if (!epoch.GetSatMeasAt(i, m) || !IsWrittenSatellite(m.satellite, layout.gpsOnly))
            continue;
        const bool lli1 = (m.flags & NSatMeas::kL1Continuous) != 0;
        const bool lli2 = (m.flags & NSatMeas::kL2Continuous) != 0;
        p = PutLli(PutFixed14_3(p, m.L1), lli1);
        if (!layout.dualFrequency) {
            p = PutFixed14_3(p, m.C1);
            if (layout.doppler)
                p = PutFixed14_3(PutBlanks(p, 2), m.D1);
            *p++ = '\n';
            continue;
        }
        p = PutLli(PutFixed14_3(p, m.L2), lli2);
        p = PutBlanks(PutFixed14_3(p, m.C1), 2);
        if (layout.noC2) {
            // L1 L2 C1 P2 D1 / D2
            p = PutFixed14_3(p, m.L2Code);
            if (layout.doppler) {
                p = PutFixed14_3(PutBlanks(p, 2), m.D1);
                *p++ = '\n';
                p = PutFixed14_3(p, m.D2);
            }
            *p++ = '\n';
            continue;
        }
        // L1 L2 C1 C2 P2 / D1 D2: the L2 code goes to C2 or P2 by its kind.
        const bool civil = (m.flags & NSatMeas::kL2CivilCode) != 0;
        p = PutBlanks(PutFixed14_3(p, civil ? m.L2Code : 0.0), 2);
        p = PutFixed14_3(p, civil ? 0.0 : m.L2Code);
        *p++ = '\n';
        if (layout.doppler) {
            p = PutBlanks(PutFixed14_3(p, m.D1), 2);
            p = PutFixed14_3(p, m.D2);
            *p++ = '\n';
        }
    }
    out.resize(at + static_cast<size_t>(p - begin));
}

}  // namespace kestrova
