#pragma once
// File classes of the conversion library: a file stream that keeps its path,
// open mode and protection, reopens itself from them and reports every
// failure as an NXFile with a code.

#include <fstream>
#include <string>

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

class NCFile : public std::fstream {
public:
    static constexpr int kDefaultProtection = 0666;

    NCFile() = default;
    // Stores the three values and opens at once (NXFile 200 on failure).
    NCFile(const NString& name, int mode, int protection = kDefaultProtection);
    ~NCFile() override;

    virtual void Open();
    virtual void Open(int mode, int protection);
    virtual void Open(const NString& name, int mode, int protection);
    virtual void Open(const char* name, int mode, int protection);
    virtual bool IsOpen() const { return is_open(); }
    // Closes the file; a later Open() reopens the same file for reading only.
    virtual void Close();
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
