#pragma once
// QNT session files (the QNTVX receiver, L1 only): a stream of typed
// records (phase epochs, ephemerides with the channel assignment, almanac,
// ionosphere and UTC, kinematic segment marks) closed by the session's
// static or kinematic list record. The file is known by that last record;
// one walk indexes the epoch runs, ephemerides and kinematic segments.

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/io/ashtech/ashtrec.h"
#include "classlib/io/nrecordruns.h"

namespace kestrova {

class NXQNTFile : public NCException {
public:
    enum : int { kCannotOpen = 4, kFormat = 5 };
    explicit NXQNTFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

enum QNTRecordType : int {
    kQNTPhase = 1, kQNTEphemeris = 2, kQNTAlmanac = 3, kQNTIon = 4, kQNTStaticList = 5,
    kQNTKinematicList = 6, kQNTKinematicStart = 7, kQNTKinematicEnd = 9,
};
// Body bytes of a record type; 0 for a type word with no body.
int QNTBodySize(int type);

struct QNTPhase {
    static constexpr int kChannels = 8;
    int week = 0;  // full week
    uint32_t seconds = 0;
    double phaseRange[kChannels] = {};  // m
    uint32_t transmitNs[kChannels] = {};  // 0: no code
    int satellite[kChannels] = {};        // from the channel table
    double latitude = 0, longitude = 0;   // degrees
    double height = 0;                    // m
};

struct QNTEphemeris {
    int satellite = 0;
    int32_t time = 0, toc = 0, toe = 0;
    int health = 0, iode2 = 0, iode3 = 0, iodc = 0;
    double tgd = 0, af2 = 0, af1 = 0, af0 = 0, crs = 0, deltaN = 0, m0 = 0, cuc = 0, e = 0, cus = 0,
           sqrtA = 0, cic = 0, omega0 = 0, cis = 0, i0 = 0, crc = 0, omega = 0, omegaDot = 0, idot = 0;
};

struct QNTIon {
    double alpha[4] = {}, beta[4] = {};
    double A0 = 0, A1 = 0;
    double tot = 0;
    int WNt = 0;  // 8 bits as broadcast
    int leapSeconds = 0;
};

// The session's list record: site name and antenna height (m).
struct QNTSession {
    bool present = false;
    bool kinematic = false;
    NCString siteName;
    double antennaHeight = 0;  // 0 for a kinematic session (no point data)
};

class NQNTVXFile {
public:
    static constexpr int kPhaseStride = 2 + 114;
    static constexpr int kTrailer = 62;

    // NXQNTFile 4 when the file cannot be opened, 5 when its last record is
    // no session list or an ephemeris names a channel above 7 or a
    // satellite above 36.
    explicit NQNTVXFile(const NString& name);

    // The trailer test on the last 62 bytes.
    static bool HasQNTTrailer(const unsigned char* last62);

    bool SeekEpoch(int mode) { return runs_.Seek(mode); }
    // The current epoch. A record that is no epoch (week and seconds 0) is
    // passed over in the direction of reading (mode 2 onwards, 4 backwards);
    // false when none is left there.
    bool ReadPhase(QNTPhase& record, int onward = 2);
    bool SeekOrbit(int mode);  // NXQNTFile 5 for a mode other than 1, 2
    void ReadOrbit(QNTEphemeris& eph);
    // The point of the kinematic segment holding the time; -1 for none or
    // a static session.
    int FindKinematicPoint(uint32_t seconds) const;

    const QNTIon& Ion() const { return ion_; }
    bool HasIon() const { return hasIon_; }
    const QNTSession& Session() const { return session_; }
    int64_t Size() const { return view_.Size(); }
    int64_t Position() const { return runs_.Position(); }

private:
    // The channel table of a run of phase records.
    struct Channels {
        int satellite[QNTPhase::kChannels] = {};
    };
    struct Orbit {
        int satellite = 0;
        int64_t position = 0;  // body
    };
    struct Segment {
        uint32_t start = 0, end = 0;
        int point = 0;
    };

    void Scan();

    NAshtechFileView view_;
    QNTIon ion_;
    bool hasIon_ = false;
    QNTSession session_;
    NRecordRuns runs_;  // phase records by their bodies
    std::vector<Channels> tables_;  // one per run
    std::vector<Orbit> orbits_;
    std::vector<Segment> segments_;
    int orbit_ = -1;
};

}  // namespace kestrova
