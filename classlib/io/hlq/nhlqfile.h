#pragma once
// HLQ session files in their two layouts: the HLQ layout (fixed header
// records, an ephemeris area, then packed observation blocks of kind 2) and
// the HalvorD layout (a checksummed short header, then typed records:
// ephemerides, kind-0 and kind-1 observation blocks). One interface reads
// either: epochs by runs of equal satellite count, the session header, the
// ionosphere and UTC record, and the ephemerides.

#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ashtech/ashtpacked.h"
#include "classlib/io/ashtech/ashtrec.h"
#include "classlib/io/nrecordruns.h"

namespace kestrova {

class NXHLQFile : public NCException {
public:
    enum : int { kCannotOpen = 4, kFormat = 5 };
    explicit NXHLQFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// The 76-byte ionosphere and UTC record (big-endian).
struct HLQIonoUtcRecord {
    static constexpr int kSize = 76;
    double alpha[4] = {}, beta[4] = {};
    double A0 = 0, A1 = 0;
    uint32_t tot = 0;
    int week = 0;
    int leapSeconds = 0;
};
HLQIonoUtcRecord DecodeHLQIonoUtc(const unsigned char* bytes);

class INHLQFile {
public:
    static constexpr int kAlmanacSize = 2240;

    virtual ~INHLQFile() = default;

    // 1 first, 2 next, 3 last, 4 previous observation record; false when
    // there is none (the position stays).
    bool SeekEpoch(int mode) { return runs_.Seek(mode); }
    // The current record decoded; false when it cannot be (no layout for
    // kind 0, cut short).
    virtual bool ReadEpochBlock(AshtechPackedBlock& block);
    const AshtechSessionHeader& GetSessionHeader() const { return session_; }
    void GetIonoParams(double alpha[4], double beta[4]) const;
    virtual void GetUTCModel(NGPSUTCModel& model) const;
    void RewindOrbits() { orbit_ = -1; }
    // 1 first, 2 next ephemeris (else NXHLQFile 5).
    bool SeekOrbit(int mode);
    // The current ephemeris and its satellite number.
    void ReadOrbit(AshtechEphemerisRecord& record, int& satellite);
    int64_t Size() const { return view_.Size(); }
    // File offset of the current observation record's body (0 before any).
    int64_t Position() const { return runs_.Position(); }
    // Bytes after the last record the scan could read (damage or a record
    // cut short), which the file's epochs leave out.
    int64_t UnreadBytes() const { return unread_; }

protected:
    struct Orbit {
        int64_t body = 0;
        int satellite = 0;
        bool bigEndian = false;
    };

    explicit INHLQFile(const NString& name);
    // Observation records by their bodies, tagged with count and kind.
    void AddEpoch(int satCount, int kind, int64_t body, int64_t stride)
    {
        runs_.Add(body, stride, satCount * 4 + kind);
    }

    NAshtechFileView view_;
    AshtechSessionHeader session_;
    HLQIonoUtcRecord ionoUtc_;
    NRecordRuns runs_;
    std::vector<Orbit> orbits_;
    int64_t unread_ = 0;

private:
    int orbit_ = -1;
};

class NHLQFile : public INHLQFile {
public:
    static constexpr int kEphemerisArea = 2426;
    static constexpr int kEphemerisSize = 129;

    // NXHLQFile 4 when it cannot be opened, 5 when it is no HLQ-layout file
    // (first words, ephemeris area, first observation block).
    explicit NHLQFile(const NString& name);
};

class NHalvorDFile : public INHLQFile {
public:
    static constexpr int kRecords = 2398;

    // NXHLQFile 4 when it cannot be opened, 5 when the header checksum or
    // first word fails or the first record has an unknown type.
    explicit NHalvorDFile(const NString& name);

    bool ReadEpochBlock(AshtechPackedBlock& block) override;
    void GetUTCModel(NGPSUTCModel& model) const override;

    // The header test: a first word other than 0 and the 16-bit sum of the
    // 39 big-endian words before the checksum word.
    static bool IsHalvorDHeader(const unsigned char* first80);
};

// The file in whichever layout it has; NXHLQFile when neither takes it.
std::unique_ptr<INHLQFile> OpenHLQFile(const NString& name);

}  // namespace kestrova
