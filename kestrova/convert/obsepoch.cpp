#include "kestrova/convert/obsepoch.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kestrova {

namespace {

constexpr int kSatellitesPerLine = 12;

void AppendEpochTime(std::string& out, const NGPSTime& time)
{
    const EpochCalendar c = CalendarOf(time);
    char buf[64];
    std::snprintf(buf, sizeof buf, " %02d%3d%3d%3d%3d%11.7f", c.TwoDigitYear(), c.month, c.day,
                  c.hour, c.minute, c.seconds);
    out += buf;
}

void AppendLabel(std::string& out, int satellite)
{
    const int n = SatelliteLabelNumber(satellite);
    out += SatelliteSystem(satellite);
    out += static_cast<char>(n >= 10 ? '0' + n / 10 % 10 : ' ');
    out += static_cast<char>('0' + n % 10);
}

void AppendLli(std::string& out, bool continuous)
{
    out += continuous ? '0' : '1';
    out += ' ';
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
    constexpr size_t kWidth = 14;
    char buf[64];
    if (!(std::fabs(value) < 9999999999.9995)) {
        out.append(kWidth, ' ');
        return;
    }
    // Below 1e13 the product's rounding error is under 0.002 units of the
    // last place, so a fraction clear of one half rounds as the exact value
    // does: the digits come from the integer. Near a half, to_chars decides.
    const double scaled = std::fabs(value) * 1000.0;
    const double whole = std::floor(scaled);
    if (std::fabs(scaled - whole - 0.5) > 0.01) {
        auto units = static_cast<uint64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
        char* end = buf + sizeof buf;
        char* p = end;
        for (int i = 0; i < 3; ++i, units /= 10)
            *--p = static_cast<char>('0' + units % 10);
        *--p = '.';
        do {
            *--p = static_cast<char>('0' + units % 10);
            units /= 10;
        } while (units != 0);
        if (std::signbit(value))
            *--p = '-';
        const size_t n = static_cast<size_t>(end - p);
        if (n < kWidth)
            out.append(kWidth - n, ' ');
        out.append(p, n);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    const size_t n = static_cast<size_t>(r.ptr - buf);
    if (n < kWidth)
        out.append(kWidth - n, ' ');
    out.append(buf, n);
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
    AppendEpochTime(out, time);
    char buf[16];
    std::snprintf(buf, sizeof buf, "  %d%3d", flag, records);
    out += buf;
    out += '\n';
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
    AppendEpochTime(out, epoch.time);
    char buf[16];
    std::snprintf(buf, sizeof buf, "  0%3d", n);
    out += buf;
    int onLine = 0;
    for (int i = 0; i < total; ++i) {
        NSatMeas m;
        if (!epoch.GetSatMeasAt(i, m) || !IsWrittenSatellite(m.satellite, layout.gpsOnly))
            continue;
        if (onLine == kSatellitesPerLine) {
            out += '\n';
            out.append(32, ' ');
            onLine = 0;
        }
        AppendLabel(out, m.satellite);
        ++onLine;
    }
    out += '\n';

    for (int i = 0; i < total; ++i) {
        NSatMeas m;
        if (!epoch.GetSatMeasAt(i, m) || !IsWrittenSatellite(m.satellite, layout.gpsOnly))
            continue;
        const bool lli1 = (m.flags & NSatMeas::kL1Continuous) != 0;
        const bool lli2 = (m.flags & NSatMeas::kL2Continuous) != 0;
        AppendFixed14_3(out, m.L1);
        AppendLli(out, lli1);
        if (!layout.dualFrequency) {
            AppendFixed14_3(out, m.C1);
            out += "  ";
            AppendFixed14_3(out, m.D1);
            out += '\n';
            continue;
        }
        AppendFixed14_3(out, m.L2);
        AppendLli(out, lli2);
        AppendFixed14_3(out, m.C1);
        out += "  ";
        if (layout.noC2) {
            // L1 L2 C1 P2 D1 / D2
            AppendFixed14_3(out, m.L2Code);
            out += "  ";
            AppendFixed14_3(out, m.D1);
            out += '\n';
            AppendFixed14_3(out, m.D2);
            out += '\n';
            continue;
        }
        // L1 L2 C1 C2 P2 / D1 D2: the L2 code goes to C2 or P2 by its kind.
        const bool civil = (m.flags & NSatMeas::kL2CivilCode) != 0;
        AppendFixed14_3(out, civil ? m.L2Code : 0.0);
        out += "  ";
        AppendFixed14_3(out, civil ? 0.0 : m.L2Code);
        out += '\n';
        AppendFixed14_3(out, m.D1);
        out += "  ";
        AppendFixed14_3(out, m.D2);
        out += '\n';
    }
}

}  // namespace kestrova
