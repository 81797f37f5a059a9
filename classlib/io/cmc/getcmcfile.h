#pragma once
// CMC message files: the receiver over observation message 23, the orbit
// loader over ephemeris message 22 and ionosphere/UTC message 75, their
// type tests (36/37, 59/60 for names ending in "dlk") and factories.

#include <cstdint>

#include <map>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/cmc/ncmcfile.h"
#include "classlib/io/gpseph/nsubframeeph.h"

namespace kestrova {

// The GPS broadcast ephemeris of one message 22.
using CMCEphemeris_t = NBroadcastEphemeris;

// Decodes a message 22 payload (73 bytes or more). The broadcast 10-bit week
// is resolved by the standing week rule against `reference` (zero: today).
bool DecodeEphemeris(const unsigned char* payload, int length, CMCEphemeris_t& eph,
                     const NGPSTime& reference = NGPSTime());

bool HasDlkExtension(const NString& name);
bool IsCMCObsFile(const NString& name);
bool IsCMCOrbitFile(const NString& name);
int GetCMCReceiverType(const NString& name);
int GetCMCOrbitType(const NString& name);

class NCMCReceiver : public NReceiver {
public:
    static constexpr int kMaxSatellites = 12;
    static constexpr double kTransitUnit = 4.773032746823069e-10;  // s
    static constexpr double kCyclesPerMetre = 5.255035468570727;   // L1
    static constexpr double kPhaseWrap = 1048576.0;
    // The clock terms of message 23: the receiver's clock runs 1 us per
    // epoch away from GPS time and is slewed back by the message's first
    // byte (signed, 175 ns units); both move the carrier phase of the
    // intermediate frequency and of L1.
    static constexpr double kSlewUnit = 1.75e-7;                 // s
    static constexpr double kClockStepPerEpoch = 1e-6;           // s
    static constexpr double kIntermediateFrequency = 1.405396825e6;  // Hz
    static constexpr double kL1Frequency = 1575.42e6;            // Hz

    // NXReceiver 4 when the file holds no observation or no ephemeris.
    NCMCReceiver(const NString& name, int unused) : NCMCReceiver(NCMCSource(name), unused) {}
    NCMCReceiver(const NCMCSource& source, int unused);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    bool FindEpoch(const NGPSTime& wanted, const NGPSTime& limit, NReceiverEpoch& epoch) override;
    NReceiverHeader& GetHeader() override;

    // The receive time of the last epoch decoded, as the message holds it.
    double LastReceiveTime() const { return lastReceiveTime_; }

protected:
    // For files that carry the frames behind a header of their own: the
    // file and the tables only; the caller opens the file and scans it.
    struct NoScan {};
    explicit NCMCReceiver(NoScan) { ResetPhaseTracking(); }
    // The reference time from the first ephemeris and observation (the
    // week moved by one where they lie more than half a week apart), the
    // header's first and last epoch times; NXReceiver 4 without them.
    void ScanFileTimes();

    NCMCFile file_;

private:
    // The first ephemeris week and observation receive time in the file.
    void FindReferenceTime();
    bool DecodeEpoch(NReceiverEpoch& epoch);
    void ResetPhaseTracking();
    // The carrier-phase clock correction of every observation message, summed
    // from the file's first one (cycles), by receive time; read once so that
    // epochs read in any order get the same phases.
    void IndexClockTerms();
    std::map<double, double> clockPhase_;  // key: seconds after the reference time

    NGPSTime lastTime_[33];
    double lastPhaseMinusRange_[33] = {};
    int32_t rolloverCount_[33] = {};
    double lastReceiveTime_ = 0;
};

class NCMCOrbitLoader : public NOrbitLoader {
public:
    // NXOrbitLoader 4 when the file holds no ephemeris.
    explicit NCMCOrbitLoader(const NString& name) : NCMCOrbitLoader(NCMCSource(name)) {}
    explicit NCMCOrbitLoader(const NCMCSource& source);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;
    bool GetIonoModel(NGPSIonoModel* model) override;
    bool GetGPSUTCModel(NGPSUTCModel* model) override;

    bool ConvertEphemeris(const unsigned char* payload, int length, NGPSOrbit& orbit) const;

protected:
    NCMCFile file_;

private:
    void DecodeIonoUtc(const unsigned char* payload);
    // Walks on until the model flag is set; the position is kept.
    bool FindModel(const int32_t& flag);

    int referenceWeek_ = 0;  // of the first ephemeris, for 8-bit weeks
    // The receive time of the last observation message read forwards (s of
    // week), which dates the ephemerides after it; below 0 when none.
    double receivedAt_ = -1;
};

NReceiver* GetCMCReceiver(const NString& name, int unused);
NOrbitLoader* GetCMCOrbitLoader(const NString& name);
// The same over a file's bytes held in memory.
NReceiver* GetCMCReceiver(const NCMCSource& source, int unused);
NOrbitLoader* GetCMCOrbitLoader(const NCMCSource& source);

}  // namespace kestrova
