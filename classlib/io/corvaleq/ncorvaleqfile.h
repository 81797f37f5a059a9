#pragma once
// The CorvaleQ receiver's data files: the common header (type 36 or 38),
// then OEM4-style logs. A FILEHDR log records where the VERSION, TIME and
// GROUPDEF logs and the newest site definition lie; SITEDEF logs describe
// the site occupations, each linked to the one before it.

#include "classlib/io/native/nkvfile.h"
#include "classlib/log/posstat/nloglogger.h"

namespace kestrova {

class NXCorvaleQFile : public NCException {
public:
    enum : int { kCannotOpen = 2, kNotCorvaleQ = 3, kNoMemory = 4 };
    explicit NXCorvaleQFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NCorvaleQFile : public NKelvaneDataFile {
public:
    // Words of the FILEHDR's log-offset table.
    enum Word : int { kVersionWord = 0, kTimeWord = 1, kGroupWord = 3, kSiteChainWord = 4 };
    // How far the content questions look, in bytes.
    static constexpr int64_t kContentWindow = 10000;

    // Nothing opened.
    NCorvaleQFile();
    // Opens at once: NXCorvaleQFile 2 when the file cannot be opened, 3 for a
    // header type other than 36 and 38 or a file without FILEHDR log.
    explicit NCorvaleQFile(const NString& name);

    void Open() override;
    // Always NXCorvaleQFile 2: the file is read only.
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;

    // The chain from the newest site definition back, listed oldest first.
    // The chain ends at a link of 0, a link to anything but a SITEDEF log, a
    // link back to a definition already read or outside the file.
    void ReadSiteDefinitions(NCPTList<NSiteObs>& sites) override;
    // Every SITEDEF log of the file, in file order.
    void ScanSiteDefinitions(NCPTList<NSiteObs>& sites) override;
    double GetSiteChainOffset() override { return LogOffset(kSiteChainWord); }

    // An offset word of the FILEHDR, 0 when the log is not recorded.
    uint32_t LogOffset(int word) const { return static_cast<uint32_t>(fileHdr.fileValues[word]); }

    // Within the first 10000 bytes: a RANGE or RANGECMP log, a RAWEPHEM or
    // GPSEPHEM log, an OEM4 position log.
    bool HasObservationLogs();
    bool HasEphemerisLogs();
    bool HasPositionLogs();

    // The site of a decoded SITEDEF log; null for a site without logs.
    static std::unique_ptr<NSiteObs> SiteOf(const NLogSITEDEF& log);

    NLogFILEHDR fileHdr;

private:
    void ReadFileHdr();
};

}  // namespace kestrova
