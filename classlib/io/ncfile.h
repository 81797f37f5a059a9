#pragma once
// File classes of the conversion library: a file stream that keeps its path,
// open mode and protection, reopens itself from them and reports every
// failure as an NXFile with a code. A file may read bytes held in memory
// instead of the file of its name.

#include <fstream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"

class NXFile : public NCException {
public:
    enum : int {
        kOpenFailed = 200,
        kWriteFailed = 201,
        kAlreadyOpen = 202,
        kNoName = 203,
        kBadOrigin = 204,
        kLineRead = 207,
    };
    NXFile(int code, const char* source, int line, const char* date, const char* time,
           const char* message = nullptr)
        : NCException(code, source, line, date, time, message)
    {
    }
};

// The bytes a live NCFileHold of this thread holds for the name, else null.
std::shared_ptr<const std::vector<unsigned char>> NCHeldBytes(const NString& name);

// What a file reads: the file of the name, or bytes held in memory that the
// name stands for (its extension, the names shown). Files opened on the same
// bytes share them. A source made from a name alone takes the bytes an
// NCFileHold holds for it.
struct NCFileSource {
    explicit NCFileSource(const NString& name) : name(name), bytes(NCHeldBytes(name)) {}
    NCFileSource(std::shared_ptr<const std::vector<unsigned char>> bytes, const NString& name)
        : name(name), bytes(std::move(bytes))
    {
    }
    bool InMemory() const { return bytes != nullptr; }

    NString name;
    std::shared_ptr<const std::vector<unsigned char>> bytes;
};

// While one lives, the source's name stands for its bytes on this thread:
// files opened by that name for reading read them, and sources made from the
// name take them. A run that opens one input many times (every family's type
// test, then its reader) reads the file once. Holds nest, the newest of a
// name winning; each ends before the one made before it.
class NCFileHold {
public:
    explicit NCFileHold(NCFileSource source);
    ~NCFileHold();
    NCFileHold(const NCFileHold&) = delete;
    NCFileHold& operator=(const NCFileHold&) = delete;

    // The bytes a hold holds for the name, else the whole of a regular file,
    // read once; null when it cannot be read, is no regular file or is
    // larger than `limit` bytes.
    static std::shared_ptr<const std::vector<unsigned char>> Read(const NString& name, size_t limit);

private:
    friend std::shared_ptr<const std::vector<unsigned char>> NCHeldBytes(const NString& name);

    NCFileSource source_;
    const NCFileHold* outer_;
};

// A read-only stream buffer over bytes held elsewhere that seeks as a file
// buffer does: anywhere from 0 on, past the end too, where reads find the
// end of the file.
class NCMemoryBuffer : public std::streambuf {
public:
    void Attach(const std::vector<unsigned char>* bytes);
    // The bytes from the read position on, and a step over n of them (at
    // most that many), so that a reader can search them in place.
    std::string_view Ahead() const { return {gptr(), static_cast<size_t>(egptr() - gptr())}; }
    void Skip(int n) { gbump(n); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    char* begin_ = nullptr;
    char* end_ = nullptr;
    off_type beyond_ = 0;  // the position when it lies past the end, else 0
};

class NCFile : public std::fstream {
public:
    static constexpr int kDefaultProtection = 0666;

    NCFile() = default;
    // Stores the three values and opens at once (NXFile 200 on failure).
    NCFile(const NString& name, int mode, int protection = kDefaultProtection);
    NCFile(const NCFileSource& source, int mode, int protection = kDefaultProtection);
    ~NCFile() override;

    virtual void Open();
    virtual void Open(int mode, int protection);
    virtual void Open(const NString& name, int mode, int protection);
    virtual void Open(const char* name, int mode, int protection);
    virtual bool IsOpen() const { return is_open(); }
    // Closes the file; a later Open() reopens the same file for reading only.
    virtual void Close();
    // Names the source without opening it; the Open calls then read its
    // bytes, for reading only (NXFile 200 for a write mode), as long as the
    // name is the source's.
    void SetSource(const NCFileSource& source);
    // What Open() reads: the bytes while the name is theirs, else the file.
    NCFileSource Source() const;

    // Open, closed and read from whichever source is open; these hide the
    // file stream's own, which knows the file only.
    bool is_open() const { return memoryOpen_ || std::fstream::is_open(); }
    void close();
    std::streambuf* rdbuf() const { return std::ios::rdbuf(); }
    // The buffer over the bytes while they are open, else null.
    NCMemoryBuffer* Memory() { return memoryOpen_ ? &memory_ : nullptr; }
    // false when the end of the file cut the read short.
    virtual bool ReadRecords(void* buffer, int size, int count);
    virtual void WriteRecords(const void* buffer, int size, int count);
    // Origin 0 start, 1 current, 2 end (else NXFile 204); clears end of file first.
    virtual void Seek(long offset, int origin, bool forReading);
    long Tell(bool forReading);
    // Moves the read position; does nothing while the stream is bad or failed.
    void SeekRead(long offset, int origin);

    const NCString& Name() const { return name_; }
    int Mode() const { return mode_; }
    int Protection() const { return protection_; }

    static int ModeOf(std::ios_base::openmode m) { return static_cast<int>(m); }

protected:
    NCString name_;
    int mode_ = 0;
    int protection_ = kDefaultProtection;

private:
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    NCString bytesName_;  // the name the bytes stand for
    NCMemoryBuffer memory_;
    bool memoryOpen_ = false;
};

// Always opened in binary mode.
class NCBinaryFile : public NCFile {
public:
    NCBinaryFile() = default;
    NCBinaryFile(const NString& name, int mode, int protection = kDefaultProtection);

    void Open() override;
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;
};

// Never opened in binary mode; reads lines.
class NCTextFile : public NCFile {
public:
    NCTextFile() = default;

    void Open() override;
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;

    // The next line without its line feed (and without a carriage return right
    // before it), at most 1023 characters; the rest of a longer line comes with
    // the next call. NXFile 207 when the stream lost its integrity.
    NCString ReadLine();
};
