#include "classlib/io/vavuzod/ndatafile.h"

#include "classlib/log/obsnav/nlogionutc.h"
#include "classlib/log/ntime.h"

namespace kestrova {

NGPSTime GpsTimeOf(const nTime& t)
{
    constexpr long double kWeek = 604800.0L;
    const long double s = t.GetGPSSeconds();
    const int week = static_cast<int>(s / kWeek);
    return NGPSTime(week, static_cast<double>(s - week * kWeek));
}

namespace {

int withBinary(int mode) { return mode | NCFile::ModeOf(std::ios::binary); }

// The open errors of the stream class become this file's own.
template <class Body>
void mapOpen(Body&& body)
{
    try {
        body();
    } catch (const NXFile&) {
        throw NXVavUzodDataFile(NXVavUzodDataFile::kCannotOpen);
    }
}

}  // namespace

NVavUzodDataFile::NVavUzodDataFile(const NString& name, int mode, int protection)
{
    NVavUzodDataFile::Open(name, mode, protection);
}

NVavUzodDataFile::~NVavUzodDataFile()
{
    if (is_open())
        close();
}

void NVavUzodDataFile::Open()
{
    mapOpen([&] { NCFile::Open(); });
}

void NVavUzodDataFile::Open(int mode, int protection)
{
    mapOpen([&] { NCFile::Open(withBinary(mode), protection); });
}

void NVavUzodDataFile::Open(const NString& name, int mode, int protection)
{
    mapOpen([&] { NCFile::Open(name, withBinary(mode), protection); });
}

void NVavUzodDataFile::Open(const char* name, int mode, int protection)
{
    mapOpen([&] { NCFile::Open(name, withBinary(mode), protection); });
}

void NVavUzodDataFile::Seek(long offset, int origin, bool forReading)
{
    NCFile::Seek(offset, origin, forReading);
    clear();
    const auto at = tellg();
    scanner_.ResetAt(at < 0 ? 0 : static_cast<int64_t>(at));
}

void NVavUzodDataFile::ReadSiteDefinitions(NCPTList<NSiteObs>& sites) { sites.Clear(); }

void NVavUzodDataFile::ScanSiteDefinitions(NCPTList<NSiteObs>& sites) { sites.Clear(); }

void NVavUzodDataFile::Rewind()
{
    clear();
    seekg(0);
    clear();
    scanner_.ResetAt(0);
}

void NVavUzodDataFile::ResetScanner()
{
    const auto at = tellg();
    clear();
    scanner_.ResetAt(at < 0 ? 0 : static_cast<int64_t>(at));
}

int64_t NVavUzodDataFile::GetPosition()
{
    const int64_t pos = scanner_.StreamPos();
    if (pos != 0)
        return pos;
    const auto at = tellg();
    if (at < 0) {
        clear();
        return 0;
    }
    return static_cast<int64_t>(at);
}

int NVavUzodDataFile::ReadNext()
{
    lastRead_ = scanner_.ReadNext(*this);
    return lastRead_;
}

int NVavUzodDataFile::ReadPrevious()
{
    lastRead_ = scanner_.ReadPrevious(*this);
    return lastRead_;
}

void NVavUzodDataFile::RequireMessage() const
{
    if (lastRead_ != kMessage)
        throw NXVavUzodDataFile(NXVavUzodDataFile::kNoMessage);
}

unsigned NVavUzodDataFile::GetLogCode() const
{
    RequireMessage();
    return static_cast<unsigned>(scanner_.GetLogCode());
}

const unsigned char* NVavUzodDataFile::GetMessage() const
{
    RequireMessage();
    return scanner_.GetMessage();
}

int NVavUzodDataFile::Decode(nData& decoder)
{
    RequireMessage();
    nDataMsg msg;
    return decoder.Decode(msg, scanner_.GetMessage());
}

int NVavUzodDataFile::DecodeIonUtc(NLogIONUTC& decoder)
{
    RequireMessage();
    nDataMsg msg;
    return decoder.NLogIONUTC::Decode(msg, scanner_.GetMessage());
}

int64_t NVavUzodDataFile::GetLength()
{
    const int64_t here = GetPosition();
    clear();
    seekg(0, std::ios::end);
    const auto end = tellg();
    clear();
    seekg(here);
    scanner_.ResetAt(here);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

void NVavUzodDataFile::SeekTo(int64_t offset) { Seek(static_cast<long>(offset), 0, true); }

bool NVavUzodDataFile::HasLogWithin(int64_t window, bool (*wanted)(int))
{
    Rewind();
    while (ReadNext() == kMessage) {
        if (GetPosition() >= window)
            return false;
        if (wanted(static_cast<int>(GetLogCode())))
            return true;
    }
    return false;
}

}  // namespace kestrova
