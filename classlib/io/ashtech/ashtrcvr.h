#pragma once
// Ashtech B-files: the "Version:" header, then epochs of a navigation record
// and per satellite a satellite record with k observation records, found by
// searching forward and backward. The receiver over a B-file takes the GPS
// week from the E-file of the session and the site texts from its S-file;
// type test (code 2) and factory.

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ashtech/ashtrec.h"

namespace kestrova {

class NXAshtechBFile : public NCException {
public:
    enum : int { kCannotOpen = 4, kNoHeader = 5 };
    explicit NXAshtechBFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

struct NAshtechRawObs {
    double transitTime = 0;  // s
    int warning = 0;         // 0x80 or 0x40: the phase carries a warning
    int quality = 0;
    int32_t doppler = 0;  // 0.0001 Hz
    double phase = 0;     // cycles
};

struct NAshtechSatData {
    int satellite = 0;  // GPS 1-32, GLONASS slot + 37
    int elevation = 0;  // degrees
    NAshtechRawObs obs[3];
};

struct NAshtechEpoch {
    char site[4] = {};
    double time = 0;  // s of the GPS week
    double position[3] = {};
    std::vector<NAshtechSatData> sats;
};

class NAshtechBFile {
public:
    static constexpr int kNavigationSize = 67;
    static constexpr int kSatelliteSize = 4;
    static constexpr int kObservationSize = 31;
    static constexpr int kMaxSatellites = 24;

    // NXAshtechBFile 4 when the file cannot be opened, 5 without the
    // "Version:" header or with observations per satellite outside 1-3.
    // Reads the S-file of the session when there is one.
    explicit NAshtechBFile(const NString& name);

    // 1 first, 2 next, 3 last, 4 previous; any other mode stays. False when
    // there is no such epoch.
    bool FindEpoch(int mode);
    // The epoch found; false when none is found or it ends past the file.
    bool ReadEpoch(NAshtechEpoch& epoch);
    void Rewind();

    const NAshtechRawHeader& Header() const { return header_; }
    int ObservationsPerSatellite() const { return header_.observationsPerSatellite; }
    int64_t Size() const { return view_.Size(); }
    int64_t Position() const { return position_; }
    // Garbage stepped over since the last rewind.
    int64_t SkippedBytes() const { return skipped_; }
    int EpochLength(int satellites) const
    {
        return kNavigationSize + satellites * (kSatelliteSize + kObservationSize * ObservationsPerSatellite());
    }

    // The S-file of a B-file's name: first letter B made S, found whatever
    // the case of the folder's entries; empty when there is none.
    static std::string CompanionName(const std::string& bfile, char letter);

private:
    bool FindNext();
    bool FindPrevious();
    bool IsEpochStart(int64_t p, bool forward) const;
    // Whether an epoch begins at p but passes the end of the file.
    bool IsCutEpoch(int64_t p) const;
    void ReadSiteFile(const std::string& bfile);

    mutable NAshtechFileView view_;
    NAshtechRawHeader header_;
    int64_t position_ = 0;
    bool found_ = false;
    bool consumed_ = false;
    int lastCount_ = 0;
    int64_t skipped_ = 0;
};

class NAshtechReceiver : public NReceiver {
public:
    static constexpr int kTypeCode = 2;
    static constexpr int kNoEphemerisFile = 7;

    // NXReceiver 4 when the B-file cannot serve or holds no epoch, 7 when the
    // session's E-file is missing.
    explicit NAshtechReceiver(const NString& name);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    NReceiverHeader& GetHeader() override;
    NCPTList<NSiteObs>& GetSiteObsList() override;

private:
    NGPSTime EpochTime(double seconds) const;
    void Convert(const NAshtechEpoch& in, NReceiverEpoch& out) const;

    NAshtechBFile file_;
    NAshtechEpoch work_;
    bool sitesBuilt_ = false;
};

bool IsAshtechBFile(const NString& name);
// 2 or 0.
int GetAshtechReceiverType(const NString& name);
// Null when the file is not a B-file; NXReceiver 7 when its E-file is missing.
NAshtechReceiver* GetAshtechReceiver(const NString& name);

}  // namespace kestrova
