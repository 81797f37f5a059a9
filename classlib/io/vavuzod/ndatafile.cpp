/*
 * Reads a log file message by message, pairing a file stream with a scanner that finds the
 * messages and hands out their codes and bytes. Opening also gives the scanner a set of checked
 * frames, shared by later opens of the same unchanged input in one thread. Stream and scanner each
 * hold a position, so a seek here resets the scanner too. A read must have returned kMessage
 * before a log code, message or decode is asked for; otherwise those calls throw.
 */
#include "classlib/io/vavuzod/ndatafile.h"

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <vector>

#include "classlib/log/obsnav/nlogionutc.h"
#include "classlib/log/ntime.h"

namespace kestrova {

// Whole weeks are cut off by truncation, which suits times from week 0 on: 922924810.5 s gives
// week 1526 and 10.5 s.
NGPSTime GpsTimeOf(const nTime& t)
{
    constexpr long double kWeek = 604800.0L;
    const long double s = t.GetGPSSeconds();
    const int week = static_cast<int>(s / kWeek);
    return NGPSTime(week, static_cast<double>(s - week * kWeek));
}

namespace {

int withBinary(int mode) { return mode | NCFile::ModeOf(std::ios::binary); }

// The messages of the input that passed their CRC, shared by the files
// opened on it one after another in this thread (a conversion's passes each
// open it anew). An input stays the same while its held bytes do, or while
// its file keeps device, inode, size and change time; null for no regular
// file or one changed just now.
std::shared_ptr<NOutUnknown::CheckedFrames> checkedFramesOf(const NCFileSource& source)
{
    // Identity of an input: held bytes or the file's stat fields. The weak pointer recognises the
    // bytes without keeping them alive.
    struct Input {
        std::weak_ptr<const std::vector<unsigned char>> bytes;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec changed{};
    };
    thread_local Input last;
    thread_local std::shared_ptr<NOutUnknown::CheckedFrames> frames;
    Input now;
    bool same = false;
    if (source.bytes) {
        now.bytes = source.bytes;
        // Neither pointer ordering before the other means both share one owner; the contents are
        // not compared.
        same = !last.bytes.expired() && !last.bytes.owner_before(now.bytes) && !now.bytes.owner_before(last.bytes);
    } else {
        struct stat st {};
        if (::stat(source.name.Chars(), &st) != 0 || !S_ISREG(st.st_mode))
            return nullptr;
        // A file changed just now may change again within its time stamp's
        // granularity (a few milliseconds), unseen: it is checked in full.
        timespec clock{};
        ::clock_gettime(CLOCK_REALTIME, &clock);
        // With a change at second 100, a clock of 101 still returns null and 102 allows sharing.
        if (st.st_ctim.tv_sec + 2 > clock.tv_sec)
            return nullptr;
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.changed = st.st_ctim;
        same = last.bytes.expired() && last.size == now.size && last.device == now.device &&
               last.inode == now.inode && last.changed.tv_sec == now.changed.tv_sec &&
               last.changed.tv_nsec == now.changed.tv_nsec;
    }
    // Only the latest input is remembered, so opening A, B, then A again starts a new set each
    // time.
    if (!same || !frames) {
        last = now;
        frames = std::make_shared<NOutUnknown::CheckedFrames>();
    }
    return frames;
}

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
    // The qualified name fixes the call to this class's Open, as no derived part exists yet during
    // construction.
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
    scanner_.ShareCheckedFrames(checkedFramesOf(Source()));
}

void NVavUzodDataFile::Open(int mode, int protection)
{
    mapOpen([&] { NCFile::Open(withBinary(mode), protection); });
    scanner_.ShareCheckedFrames(checkedFramesOf(Source()));
}

void NVavUzodDataFile::Open(const NString& name, int mode, int protection)
{
    mapOpen([&] { NCFile::Open(name, withBinary(mode), protection); });
    scanner_.ShareCheckedFrames(checkedFramesOf(Source()));
}

void NVavUzodDataFile::Open(const char* name, int mode, int protection)
{
    mapOpen([&] { NCFile::Open(name, withBinary(mode), protection); });
    scanner_.ShareCheckedFrames(checkedFramesOf(Source()));
}

void NVavUzodDataFile::Seek(long offset, int origin, bool forReading)
{
    // The state is cleared before tellg, which would return -1 on a failed stream and send the
    // scanner to 0.
    NCFile::Seek(offset, origin, forReading);
    clear();
    const auto at = tellg();
    scanner_.ResetAt(at < 0 ? 0 : static_cast<int64_t>(at));
}

void NVavUzodDataFile::ReadSiteDefinitions(NCPTList<NSiteObs>& sites) { sites.Clear(); }

void NVavUzodDataFile::ScanSiteDefinitions(NCPTList<NSiteObs>& sites) { sites.Clear(); }

void NVavUzodDataFile::Rewind()
{
    // A failed stream ignores seekg, so the flags left by reading to the end must go first.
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
    // A scanner position of 0 does not tell where the stream stands, so the stream itself is
    // asked.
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
    // Relies on both read methods storing their result in lastRead_.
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
    // The qualified call runs NLogIONUTC's own Decode even if the object is of a derived class.
    return decoder.NLogIONUTC::Decode(msg, scanner_.GetMessage());
}

int64_t NVavUzodDataFile::GetLength()
{
    // Taken before the jump to the end, so that stream and scanner can both be put back.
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
        // The position is tested before the code: with a window of 15000, a wanted log ending at
        // 14999 counts, while one ending at 15000 gives false. The file is left where the scan
        // stopped.
        if (GetPosition() >= window)
            return false;
        if (wanted(static_cast<int>(GetLogCode())))
            return true;
    }
    return false;
}

}  // namespace kestrova
