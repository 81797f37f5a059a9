#pragma once
// A file of receiver logs read message by message: the log scanner finds and
// checks the next or previous message, this class keeps track of the current
// one and hands its bytes to a log decoder. The base of every data-file class
// of the VavUzod family.

#include <cstddef>
#include <cstdint>

#include "classlib/base/ncexception.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/io/ncfile.h"
#include "classlib/log/ndata.h"
#include "classlib/log/nout.h"

class NLogIONUTC;
class nTime;

namespace kestrova {

// A log time as full GPS week and seconds of week.
NGPSTime GpsTimeOf(const nTime& t);

class NXVavUzodDataFile : public NCException {
public:
    enum : int { kNoMessage = 300, kCannotOpen = 302 };
    explicit NXVavUzodDataFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// The scanner, restartable at any file offset so that its stream positions
// stay file offsets after a seek.
class NLogScanner : public NOut {
public:
    void ResetAt(int64_t offset)
    {
        Reset();
        raw_.SetBaseOffset(offset);
    }
    int64_t StreamPos() const { return raw_.GetStreamPos(); }
};

class NVavUzodDataFile : public NCFile {
public:
    enum ReadResult : int { kAtStart = 0, kMessage = 1, kAtEnd = 2 };

    NVavUzodDataFile() = default;
    // Opens at once, always in binary mode (NXVavUzodDataFile 302 on failure).
    NVavUzodDataFile(const NString& name, int mode, int protection = kDefaultProtection);
    ~NVavUzodDataFile() override;

    void Open() override;
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;
    void Seek(long offset, int origin, bool forReading) override;

    // A plain log file holds no site definitions: both empty the list.
    virtual void ReadSiteDefinitions(NCPTList<NSiteObs>& sites);
    virtual void ScanSiteDefinitions(NCPTList<NSiteObs>& sites);
    // Offset of a data file's chain of site records, 0 for a plain log file.
    virtual double GetSiteChainOffset() { return 0.0; }
    virtual void Rewind();
    virtual void ResetScanner();
    // The offset just past the current message; the read position before
    // the first read.
    virtual int64_t GetPosition();

    // 1 a message is current, 2 the end of the file.
    int ReadNext();
    // 1 the message before the current one is current, 0 the start of the file.
    int ReadPrevious();
    // The current message's code (NXVavUzodDataFile 300 without one).
    unsigned GetLogCode() const;
    // Runs the decoder on the current message; its result.
    int Decode(nData& decoder);
    int DecodeIonUtc(NLogIONUTC& decoder);
    const unsigned char* GetMessage() const;
    int64_t GetLength();
    // The offset of the current message's first byte.
    int64_t GetMessageStart() const { return scanner_.GetMessageOffset(); }
    void SeekTo(int64_t offset);
    // From the start: true when a log the test wants ends below the window
    // (the offset just past it).
    bool HasLogWithin(int64_t window, bool (*wanted)(int));

protected:
    void RequireMessage() const;

    NLogScanner scanner_;
    int lastRead_ = -1;
};

}  // namespace kestrova
