#pragma once
// The suite's own data files: the common header, then receiver logs or
// records. NKelvaneDataFile reads the header when it opens and keeps it;
// NKelvaneObsFile adds the observation-header record and the chain of site
// records of the native observation file (header type 6).

#include "classlib/io/native/nfilehdr.h"
#include "classlib/io/vavuzod/ndatafile.h"

namespace kestrova {

class NXKelvaneDataFile : public NCException {
public:
    enum : int { kCannotOpen = 1, kBadHeader = 3 };
    explicit NXKelvaneDataFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXKelvaneObsFile : public NCException {
public:
    enum : int { kBadHeader = 3, kNoMemory = 4 };
    explicit NXKelvaneObsFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXKelvaneSiteObs : public NCException {
public:
    enum : int { kShort = 1, kNoLogHeader = 3, kNotPart1 = 4, kNotPart2 = 5 };
    explicit NXKelvaneSiteObs(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NKelvaneDataFile : public NVavUzodDataFile {
public:
    NKelvaneDataFile() { header.Init(); }
    // Opens at once; for reading the header must pass (NXKelvaneDataFile 3).
    NKelvaneDataFile(const NString& name, int mode, int protection = kDefaultProtection);
    ~NKelvaneDataFile() override;

    void Open() override;
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;
    virtual void ReadHeader();
    virtual void WriteHeader();

    int GetFileType() const { return header.FileType(); }
    int GetRevisionMajor() const { return header.RevisionMajor(); }
    int GetRevisionMinor() const { return header.RevisionMinor(); }

    VFileHeader header;
};

// One satellite's observation counters; the file keeps the third and fourth
// words only.
struct NSatObsStatistics {
    int32_t word[4] = {};
};

// The observation-header record (offsets 128 to 639 of the file).
struct NKVObsFileHeader {
    static constexpr int kOffset = 128;
    static constexpr int kSize = 512;
    static constexpr int kSatellites = 37;

    NCString textA;
    NCString textB;
    float antennaHeight = 0;
    NGPSTime firstTime{32767, 604800.0};
    NGPSTime lastTime;
    double x = 0, y = 0, z = 0;
    NSatObsStatistics satellites[kSatellites];
    int32_t firstSite = 0;  // file offset of the first site record, 0 = none
    // Fields no reader uses, kept so that a header written back loses nothing.
    unsigned char byteAt150 = 0;
    double doubleAt191 = 0;
    int16_t int16At199 = 0;
    unsigned char byteAt497 = 0;
    unsigned char reserved[138] = {};
};

// One site record: part 1 (times and links) and part 2 (name and place).
class NKelvaneSiteObs : public NSiteObs {
public:
    static constexpr int32_t kPart1Id = 15100;
    static constexpr int32_t kPart2Id = 15300;
    static constexpr int kMinimumSize = 12 + 28 + 12 + 53;

    // Reads the record at the file's read position; 10-bit weeks are placed
    // nearest referenceWeek when it is set.
    void Read(NCFile& file);

    int32_t part2 = 0;
    int32_t next = 0;
    // The int32 values after the part-2 link and the next link, and the one
    // that opens part 2: no reader uses them.
    int32_t kept[3] = {};
    int referenceWeek = -1;
};

class NKelvaneObsFile : public NKelvaneDataFile {
public:
    // For reading, the header must be of type 6 (NXKelvaneObsFile 3).
    NKelvaneObsFile(const NString& name, int mode, int protection = kDefaultProtection);

    // The forms with arguments read or write the header without the type check.
    using NKelvaneDataFile::Open;
    void Open() override;
    void ReadHeader() override;
    void WriteHeader() override;
    // Follows the chain from the observation header. A link back to a record
    // already read, outside the file, or more records than the file can hold
    // end the chain.
    void ReadSiteDefinitions(NCPTList<NSiteObs>& sites) override;
    double GetSiteChainOffset() override { return obsHeader.firstSite; }

    NKVObsFileHeader obsHeader;
};

}  // namespace kestrova
