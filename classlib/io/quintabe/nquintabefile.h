#pragma once
// The data-logger's recordings: the common header (type 31), an HDR log and
// a GRP or GROUP log describing the logging set-up, then OEM3-style receiver
// logs with site records among them, chained by file offsets. The layouts
// of the header logs and site records change with the header's revision.

#include <memory>
#include <vector>

#include "classlib/io/native/nkvfile.h"

namespace kestrova {

class NXQuintabeFile : public NCException {
public:
    enum : int { kCannotOpen = 1, kBadHeader = 3, kNoMemory = 4 };
    explicit NXQuintabeFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXQuintabeSiteObs : public NCException {
public:
    enum : int { kShort = 1, kNoLogHeader = 3, kNotSite = 4 };
    explicit NXQuintabeSiteObs(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXHDRLog : public NCException {
public:
    enum : int { kNotWritable = 2, kNoLogHeader = 3, kNotHdr = 4 };
    explicit NXHDRLog(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXGRPLog : public NCException {
public:
    enum : int { kNotWritable = 2, kNoLogHeader = 3, kNotGrp = 4 };
    explicit NXGRPLog(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// Which optional fields a revision's layouts hold.
struct NQuintabeRevision {
    int major = 0, minor = 0;
    bool R1() const { return minor >= 1 || major >= 2; }
    bool R2() const { return minor >= 2 || major >= 2; }
    // From 1.4 on the HDR's content flags are trusted.
    bool TrustsFlags() const { return (major == 1 && minor >= 4) || major >= 2; }
};

struct NHDRLog {
    static constexpr int32_t kId = 1025;
    static constexpr int kSize = 232;
    enum Flags : uint32_t { kObservations = 1, kGpsEphemerides = 2, kGlonassEphemerides = 4 };

    // At the file's read position (NXHDRLog 3 or 4).
    void Read(NCFile& file);

    NCString setup, receiverNumber, firmware, model;
    NGPSTime date, first, last;
    int32_t valueA = 0, valueB = 0;
    int32_t firstSite = 0;  // file offset, 0 = none
    uint32_t flags = 0;
};

struct NLogCommand {
    NCString log, trigger;
    uint32_t period = 0;
    unsigned char port = 4;
};

// The GRP log: the logging set-up of a data logger.
class NGRPLog {
public:
    static constexpr int32_t kGrpId = 1026;

    // A GROUP log is held like a GRP log, and deleted through it.
    virtual ~NGRPLog() = default;
    // At the file's read position (NXGRPLog 3 or 4).
    virtual void Read(NCFile& file, const NQuintabeRevision& revision);

    NCString name, antennaNumber, antennaType;
    float antennaHeight = 0, elevationMask = 0;
    int32_t satelliteLimit = 0;
    std::vector<NLogCommand> commands;
};

// The GROUP log: a GRP log with a position and a port per command.
class NGROUPLog : public NGRPLog {
public:
    static constexpr int32_t kGroupId = 1037;

    void Read(NCFile& file, const NQuintabeRevision& revision) override;

    unsigned char modeFlags = 0;  // bit 0: the position is geographic
    unsigned char second = 0;
    int16_t value = 0;
    NCCoordinate position;  // set when the position is geographic
    double plain[3] = {};   // the three numbers otherwise
    NCString textA, textB, textC;
};

struct NQuintabeFileHeader {
    std::unique_ptr<NHDRLog> hdr;
    std::unique_ptr<NGRPLog> grp;
};

class NQuintabeSiteObs : public NSiteObs {
public:
    static constexpr int32_t kId = 1030;
    // Body sizes without and with the revision-1.2 marker number.
    static constexpr int kShortBody = 104, kLongBody = 112;

    // At the file's read position; false at the end of the file. A full
    // week of the file, when known, places 10-bit weeks.
    bool Read(NCFile& file, const NQuintabeRevision& revision, int referenceWeek);

    int32_t status = 0;  // 1: not listed
    int32_t next = 0;
    int64_t fileLength = 0;
};

// 1 when the header logs follow the common header at the read position.
int ReadQuintabeHeaderLogs(NQuintabeFileHeader& header, NCFile& file, const VFileHeader& common);
// The common header (type 31) and the header logs of a file, opened and
// closed again when it is closed; 0 when they cannot be read.
int ReadQuintabeFileHeader(NCFile& file, NQuintabeFileHeader* header, VFileHeader* common);

class NQuintabeFile : public NKelvaneDataFile {
public:
    static constexpr int64_t kContentWindow = 10000;

    NQuintabeFile() = default;
    // Reading only: a write mode is refused before the file is touched
    // (NXHDRLog 2). NXQuintabeFile 1 when it cannot be opened, 3 when it is
    // not a readable data-logger file.
    NQuintabeFile(const NString& name, int mode, int protection = kDefaultProtection)
        : NQuintabeFile(NCFileSource(name), mode, protection)
    {
    }
    NQuintabeFile(const NCFileSource& source, int mode, int protection = kDefaultProtection);

    void Open() override;
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;
    void ReadHeader() override;
    void WriteHeader() override;

    // The listed sites of the chain, in chain order. The chain ends at a link
    // of 0, at or past the end of the file, or back to a record already read.
    void ReadSiteDefinitions(NCPTList<NSiteObs>& sites) override;
    double GetSiteChainOffset() override;

    NQuintabeRevision Revision() const { return {GetRevisionMajor(), GetRevisionMinor()}; }
    bool HasObservationLogs();
    bool HasGPSEphemerisLogs();
    bool HasGLONASSEphemerisLogs();

    const NHDRLog& Hdr() const { return *quintabe.hdr; }
    const NGRPLog& Grp() const { return *quintabe.grp; }

    NQuintabeFileHeader quintabe;

private:
    // The common header and header logs from the start; false when unreadable.
    bool headerRead();
    bool Answer(uint32_t flag, bool (*wanted)(int));
};

}  // namespace kestrova
