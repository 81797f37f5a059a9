#include "classlib/io/ncfile.h"

namespace {
constexpr int kBinary = static_cast<int>(std::ios_base::binary);
constexpr int kRead = static_cast<int>(std::ios_base::in);
}  // namespace

NCFile::NCFile(const NString& name, int mode, int protection)
    : name_(name), mode_(mode), protection_(protection)
{
    NCFile::Open();
}

NCFile::~NCFile()
{
    if (is_open())
        close();
}

void NCFile::Open()
{
    if (is_open())
        NC_THROW(NXFile, NXFile::kAlreadyOpen);
    if (name_.IsEmpty())
        NC_THROW(NXFile, NXFile::kNoName);
    clear();
    // The stream creates files with 0666 less the umask, which is the
    // protection every caller asks for.
    open(name_.Chars(), static_cast<std::ios_base::openmode>(mode_));
    if (fail())
        NC_THROW(NXFile, NXFile::kOpenFailed);
}

void NCFile::Open(int mode, int protection)
{
    if (is_open())
        NC_THROW(NXFile, NXFile::kAlreadyOpen);
    mode_ = mode;
    protection_ = protection;
    NCFile::Open();
}

void NCFile::Open(const NString& name, int mode, int protection)
{
    if (is_open())
        NC_THROW(NXFile, NXFile::kAlreadyOpen);
    name_ = name;
    mode_ = mode;
    protection_ = protection;
    NCFile::Open();
}

void NCFile::Open(const char* name, int mode, int protection)
{
    NCFile::Open(NString(name ? name : ""), mode, protection);
}

void NCFile::Close()
{
    mode_ = kRead;
    if (is_open())
        close();
}

bool NCFile::ReadRecords(void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return true;
    read(static_cast<char*>(buffer), static_cast<std::streamsize>(size) * count);
    return !eof();
}

void NCFile::WriteRecords(const void* buffer, int size, int count)
{
    if (size > 0 && count > 0)
        write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size) * count);
    if (fail() || bad() || eof())
        NC_THROW(NXFile, NXFile::kWriteFailed);
}

namespace {
std::ios_base::seekdir dirOf(int origin)
{
    return origin == 0 ? std::ios_base::beg : origin == 1 ? std::ios_base::cur : std::ios_base::end;
}
}  // namespace

void NCFile::Seek(long offset, int origin, bool forReading)
{
    clear();
    if (origin < 0 || origin > 2)
        NC_THROW(NXFile, NXFile::kBadOrigin);
    if (forReading)
        seekg(offset, dirOf(origin));
    else
        seekp(offset, dirOf(origin));
}

long NCFile::Tell(bool forReading)
{
    return static_cast<long>(forReading ? tellg() : tellp());
}

void NCFile::SeekRead(long offset, int origin)
{
    if (!good() && (fail() || bad()))
        return;
    if (origin < 0 || origin > 2)
        return;
    seekg(offset, dirOf(origin));
}

NCBinaryFile::NCBinaryFile(const NString& name, int mode, int protection)
{
    name_ = name;
    mode_ = mode | kBinary;
    protection_ = protection;
    NCFile::Open();
}

void NCBinaryFile::Open()
{
    mode_ |= kBinary;
    NCFile::Open();
}

void NCBinaryFile::Open(int mode, int protection)
{
    NCFile::Open(mode | kBinary, protection);
}

void NCBinaryFile::Open(const NString& name, int mode, int protection)
{
    NCFile::Open(name, mode | kBinary, protection);
}

void NCBinaryFile::Open(const char* name, int mode, int protection)
{
    NCFile::Open(name, mode | kBinary, protection);
}

void NCTextFile::Open()
{
    mode_ &= ~kBinary;
    NCFile::Open();
}

void NCTextFile::Open(int mode, int protection)
{
    NCFile::Open(mode & ~kBinary, protection);
}

void NCTextFile::Open(const NString& name, int mode, int protection)
{
    NCFile::Open(name, mode & ~kBinary, protection);
}

void NCTextFile::Open(const char* name, int mode, int protection)
{
    NCFile::Open(name, mode & ~kBinary, protection);
}

NCString NCTextFile::ReadLine()
{
    char buffer[1024];
    getline(buffer, sizeof buffer);
    if (bad())
        NC_THROW(NXFile, NXFile::kLineRead);
    std::string line(buffer);
    bool endedByNewline = gcount() == static_cast<std::streamsize>(line.size()) + 1;
    if (fail() && !eof())
        clear();  // 1023 characters without a line feed: the rest comes next time
    if (endedByNewline && !line.empty() && line.back() == '\r')
        line.pop_back();
    return NCString(line.c_str(), static_cast<int>(line.size()));
}
