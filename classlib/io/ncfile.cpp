/*
 * Lets one stream class read either a real file or bytes held in memory, so that code reading
 * through it need not know which. Holds form a stack per thread; opening for reading looks the
 * name up there and, on a match, swaps the stream's buffer for the one in memory, and closing puts
 * the file buffer back. The forms of Open that take arguments store them and end in the plain one,
 * and the binary and text classes adjust the binary bit on the way. Failures to open or write
 * raise NXFile with a code.
 */
#include "classlib/io/ncfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kBinary = static_cast<int>(std::ios_base::binary);
constexpr int kRead = static_cast<int>(std::ios_base::in);
constexpr int kWriting = static_cast<int>(std::ios_base::out | std::ios_base::app | std::ios_base::trunc);

// Head of a list linked through outer_. It points at the holds themselves, so a hold has to end on
// the thread that made it.
thread_local const NCFileHold* innermostHold = nullptr;

// Asks for huge pages where a buffer spans whole ones: a large input held in
// memory otherwise costs a page fault for every 4 KiB it fills.
void AskForHugePages(unsigned char* data, size_t size)
{
    // The start is rounded up and the end down to 2 MiB, so the advice stays within the buffer: 4
    // MiB starting at address 3 MiB give the range from 4 to 6 MiB. A buffer that spans no whole
    // huge page leaves end at or below begin and is skipped.
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
}  // namespace

std::shared_ptr<const std::vector<unsigned char>> NCHeldBytes(const NString& name)
{
    // Byte for byte: the strings' == may ignore case, file names do not.
    for (const NCFileHold* h = innermostHold; h; h = h->outer_)
        if (std::strcmp(h->source_.name.Chars(), name.Chars()) == 0)
            return h->source_.bytes;
    return nullptr;
}

NCFileHold::NCFileHold(NCFileSource source) : source_(std::move(source)), outer_(innermostHold)
{
    innermostHold = this;
}

// Ending holds out of order would break the list: if the older of two went first, the newer would
// then put back a pointer to a dead hold.
NCFileHold::~NCFileHold() { innermostHold = outer_; }

std::shared_ptr<const std::vector<unsigned char>> NCFileHold::Read(const NString& name, size_t limit)
{
    if (auto held = NCHeldBytes(name))
        return held->size() <= limit ? held : nullptr;
    const int fd = ::open(name.Chars(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    std::shared_ptr<std::vector<unsigned char>> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= limit) {
        bytes = std::make_shared<std::vector<unsigned char>>();
        // Reserving first gives memory that the advice can reach before resize fills it with zeros
        // and so touches its pages.
        bytes->reserve(static_cast<size_t>(st.st_size));
        AskForHugePages(bytes->data(), bytes->capacity());
        bytes->resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A file that changed size while read is left to the readers.
        unsigned char more;
        if (got != bytes->size() || ::read(fd, &more, 1) != 0)
            bytes.reset();
    }
    ::close(fd);
    return bytes;
}

void NCMemoryBuffer::Attach(const std::vector<unsigned char>* bytes)
{
    // The buffer has no put area: nothing writes through these pointers.
    begin_ = const_cast<char*>(reinterpret_cast<const char*>(bytes->data()));
    end_ = begin_ + bytes->size();
    beyond_ = 0;
    setg(begin_, begin_, end_);
}

std::streambuf::pos_type NCMemoryBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                  std::ios_base::openmode)
{
    const off_type size = end_ - begin_;
    // Past the end the read pointer rests at end_, so beyond_ supplies the true position. With 100
    // bytes, a seek to 150 sets beyond_ to 150, and a step of -60 from there lands on 90, where
    // reading works again.
    const off_type base = dir == std::ios_base::beg ? 0
                        : dir == std::ios_base::cur ? (beyond_ ? beyond_ : gptr() - begin_)
                                                    : size;
    off_type to = 0;
    if (__builtin_add_overflow(base, offset, &to) || to < 0)
        return pos_type(off_type(-1));
    beyond_ = to > size ? to : 0;
    // Past the end the get area is empty, so that nothing is read or put back.
    if (beyond_)
        setg(end_, end_, end_);
    else
        setg(begin_, begin_ + to, end_);
    return pos_type(to);
}

std::streambuf::pos_type NCMemoryBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

NCFile::NCFile(const NString& name, int mode, int protection)
    : name_(name), mode_(mode), protection_(protection)
{
    NCFile::Open();
}

NCFile::NCFile(const NCFileSource& source, int mode, int protection) : mode_(mode), protection_(protection)
{
    SetSource(source);
    NCFile::Open();
}

NCFile::~NCFile()
{
    // For bytes in memory, close puts the file buffer back before memory_ is destroyed; the stream
    // base would otherwise keep a pointer to it.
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
    // Bytes already attached for this name go before a hold's. A writing mode skips the holds and
    // opens the real file, unless such bytes are attached, which makes it fail with 200.
    if (!(mode_ & kWriting) && !(bytes_ && name_ == bytesName_))
        if (auto held = NCHeldBytes(name_)) {
            bytes_ = std::move(held);
            bytesName_ = name_;
        }
    if (bytes_ && name_ == bytesName_) {
        if (mode_ & kWriting)
            NC_THROW(NXFile, NXFile::kOpenFailed);
        memory_.Attach(bytes_.get());
        std::ios::rdbuf(&memory_);
        memoryOpen_ = true;
        return;
    }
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

void NCFile::SetSource(const NCFileSource& source)
{
    if (is_open())
        NC_THROW(NXFile, NXFile::kAlreadyOpen);
    name_ = source.name;
    bytes_ = source.bytes;
    bytesName_ = source.name;
}

NCFileSource NCFile::Source() const
{
    return bytes_ && name_ == bytesName_ ? NCFileSource(bytes_, name_) : NCFileSource(name_);
}

void NCFile::close()
{
    if (!memoryOpen_) {
        std::fstream::close();
        return;
    }
    // As closing a file, the state stays.
    const std::ios_base::iostate state = rdstate();
    // Setting the buffer clears the state, so it is saved first and set again afterwards.
    std::ios::rdbuf(std::fstream::rdbuf());
    clear(state);
    memoryOpen_ = false;
}

void NCFile::Close()
{
    // Set even when nothing is open, so that a later Open() cannot truncate or append to what was
    // written.
    mode_ = kRead;
    if (is_open())
        close();
}

bool NCFile::ReadRecords(void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return true;
    // The product is formed in streamsize, so large counts do not overflow int. A read that ends
    // exactly at the last byte leaves eof unset and counts as whole.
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
    // A read that met the end leaves the stream failed, and a seek on a failed stream does
    // nothing.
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
    // End of file alone lets the seek go on, since seekg clears that bit itself; a read cut short
    // also sets failbit and stops here.
    if (!good() && (fail() || bad()))
        return;
    if (origin < 0 || origin > 2)
        return;
    seekg(offset, dirOf(origin));
}

NCBinaryFile::NCBinaryFile(const NString& name, int mode, int protection)
{
    // The fields are set here and not through the NCFile constructor, which would open the file
    // before the binary bit is in the mode.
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
    // gcount includes the line feed: "ab" followed by one gives 3 against a length of 2, but 2
    // against 2 where the file just ends. Only a line that ended with a line feed may lose its
    // carriage return below.
    bool endedByNewline = gcount() == static_cast<std::streamsize>(line.size()) + 1;
    if (fail() && !eof())
        clear();  // 1023 characters without a line feed: the rest comes next time
    if (endedByNewline && !line.empty() && line.back() == '\r')
        line.pop_back();
    return NCString(line.c_str(), static_cast<int>(line.size()));
}
