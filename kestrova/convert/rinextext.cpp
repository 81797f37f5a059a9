#include "kestrova/convert/rinextext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "classlib/base/calendar.h"
#include "platform/os/stagedfile.h"

namespace kestrova {

RinexTextFile::RinexTextFile() = default;

// What is still buffered is dropped and the staged file removed, as on any
// failure that leaves early.
RinexTextFile::~RinexTextFile() = default;

bool RinexTextFile::Create(const std::string& path)
{
    path_ = path;
    staged_ = std::make_unique<os::StagedFile>(path);
    fd_ = staged_->Descriptor();
    // The buffer grows with what is written: a short file never takes kBufferSize.
    buffer_.clear();
    written_ = 0;
    error_ = fd_ >= 0 ? 0 : errno != 0 ? errno : EIO;
    return fd_ >= 0;
}

void RinexTextFile::Append(std::string_view text)
{
    // The buffer never grows past its size: fresh memory costs more than
    // the writes a larger one would save. Large pieces go out directly.
    if (buffer_.size() + text.size() > kBufferSize) {
        Flush();
        if (text.size() >= kBufferSize / 2) {
            Write(text);
            return;
        }
    }
    buffer_.append(text);
}

void RinexTextFile::Printf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        Append(std::string_view(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1)));
}

void RinexTextFile::HeaderLine(std::string_view content, std::string_view label)
{
    std::string line(content.substr(0, 60));
    line.resize(60, ' ');
    line.append(label.substr(0, 20));
    line.resize(80, ' ');
    line.push_back('\n');
    Append(line);
}

bool RinexTextFile::Flush()
{
    if (fd_ < 0)
        return false;
    Write(buffer_);
    buffer_.clear();
    return error_ == 0;
}

void RinexTextFile::Write(std::string_view text)
{
    if (fd_ < 0 || error_ != 0)
        return;
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return;
        }
        written_ += static_cast<uint64_t>(n);
        text.remove_prefix(static_cast<size_t>(n));
    }
}

bool RinexTextFile::Close()
{
    if (fd_ < 0)
        return error_ == 0;
    Flush();
    fd_ = -1;
    return error_ == 0;
}

bool RinexTextFile::Commit()
{
    if (!staged_ || !Close())
        return false;
    if (!staged_->Commit()) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    staged_.reset();
    return true;
}

RinexTextFile* RinexTextFile::CommitTogether(const std::vector<RinexTextFile*>& files)
{
    std::vector<os::StagedFile*> staged;
    for (RinexTextFile* f : files) {
        if (!f->staged_ || !f->Close())
            return f;
        staged.push_back(f->staged_.get());
    }
    errno = 0;
    if (os::StagedFile* failed = os::StagedFile::CommitTogether(staged)) {
        RinexTextFile* f = files[static_cast<size_t>(std::find(staged.begin(), staged.end(), failed) - staged.begin())];
        f->error_ = errno != 0 ? errno : EIO;
        return f;
    }
    for (RinexTextFile* f : files)
        f->staged_.reset();
    return nullptr;
}

EpochCalendar CalendarOf(const NGPSTime& time)
{
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
    const int64_t ticks = std::llround(time.Seconds() * static_cast<double>(kTicksPerSecond));
    const int64_t days = int64_t{time.Week()} * 7 + ticks / kTicksPerDay;
    const int64_t ofDay = ticks % kTicksPerDay;
    const calendar::Date d = calendar::CivilFromDays(calendar::DaysFromCivil(1980, 1, 6) + days);
    EpochCalendar c;
    c.year = static_cast<int>(d.year);
    c.month = d.month;
    c.day = d.day;
    c.hour = static_cast<int>(ofDay / (3600 * kTicksPerSecond));
    c.minute = static_cast<int>(ofDay / (60 * kTicksPerSecond) % 60);
    c.seconds = static_cast<double>(ofDay % (60 * kTicksPerSecond)) / kTicksPerSecond;
    return c;
}

char SatelliteSystem(int satellite)
{
    if (satellite >= 1 && satellite <= 32)
        return 'G';
    if (satellite >= 38 && satellite <= 61)
        return 'R';
    return 'U';
}

int SatelliteLabelNumber(int satellite)
{
    return SatelliteSystem(satellite) == 'R' ? satellite - 37 : satellite;
}

namespace {

// The 16 digits "d.ddddddddddddddd" divided by ten, to `decimals` places,
// as "0.5000" without its zero or "1.0000". The mantissa read back as a
// double and divided lies within three units of the last digit of what the
// digits say, so away from a half the places are the digits' own rounding;
// nearer, the double decides, as it always has.
char* AppendMantissa(char* p, char* end, const char* digits, const char* digitsEnd, int decimals)
{
    constexpr int kDigits = 16;
    constexpr int64_t kNearHalf = 8;
    if (decimals >= 1 && decimals < kDigits && digitsEnd - digits == kDigits + 1) {
        int64_t whole = digits[0] - '0';
        for (int i = 2; i <= kDigits; ++i)
            whole = whole * 10 + (digits[i] - '0');
        int64_t unit = 1, one = 1;
        for (int i = 0; i < kDigits; ++i)
            (i < decimals ? one : unit) *= 10;
        const int64_t rest = whole % unit;
        if (std::abs(rest - unit / 2) > kNearHalf) {
            const int64_t places = whole / unit + (rest > unit / 2);
            if (places == one) {
                *p++ = '1';
                *p++ = '.';
                std::memset(p, '0', static_cast<size_t>(decimals));
                return p + decimals;
            }
            *p++ = '.';
            return std::to_chars(p, end, places).ptr;
        }
    }
    double mantissa = 0.0;
    std::from_chars(digits, digitsEnd, mantissa);
    const auto fixed = std::to_chars(p, end, mantissa / 10.0, std::chars_format::fixed, decimals);
    if (*p != '0')
        return fixed.ptr;
    std::memmove(p, p + 1, static_cast<size_t>(fixed.ptr - p - 1));
    return fixed.ptr - 1;
}

}  // namespace

void AppendDNumber(std::string& text, double value, int width, int decimals)
{
    // The mantissa is rounded twice: to 16 digits, then that decimal, read
    // back and divided by ten, to the field; the navigation files written so
    // far depend on it. to_chars and from_chars round exactly as printf and
    // strtod, without their locale and big-number work (every navigation
    // value passes here).
    decimals = std::clamp(decimals, 0, 40);
    char field[80];
    char* p = field;
    if (value == 0.0 || !std::isfinite(value)) {
        *p++ = '.';
        std::memset(p, '0', static_cast<size_t>(decimals));
        p += decimals;
        std::memcpy(p, "D+00", 4);
        p += 4;
    } else {
        char digits[40];
        const auto sci = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific, 15);
        char* e = std::find(digits, sci.ptr, 'e');
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), sci.ptr, exponent);
        ++exponent;
        *p++ = value < 0 ? '-' : '+';
        p = AppendMantissa(p, field + 56, digits, e, decimals);
        *p++ = 'D';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            *p++ = '0';
        p = std::to_chars(p, field + sizeof field, magnitude).ptr;
    }
    const size_t n = static_cast<size_t>(p - field);
    if (n < static_cast<size_t>(width))
        text.append(static_cast<size_t>(width) - n, ' ');
    text.append(field, n);
}

void WriteCommentLines(RinexTextFile& file, std::string_view comments)
{
    constexpr size_t kMaxConsumed = 600;
    size_t pos = 0;
    while (pos < comments.size() && pos < kMaxConsumed) {
        std::string line;
        while (pos < comments.size() && line.size() < 60) {
            const char c = comments[pos];
            if (c == '\r') {
                ++pos;
                if (pos < comments.size() && comments[pos] == '\n')
                    ++pos;
                break;
            }
            // A line feed alone or a tab would break the column layout.
            line.push_back(c == '\n' || c == '\t' ? ' ' : c);
            ++pos;
        }
        file.HeaderLine(line, "COMMENT");
    }
}

}  // namespace kestrova
