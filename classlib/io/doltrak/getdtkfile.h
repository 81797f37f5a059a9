#pragma once
// Doltrak session files: the receiver over observation message 96, the
// orbit loader over ephemeris message 95 and ionosphere/UTC message 94, their
// type tests (56/57) and factories.

#include <cstdint>

#include "classlib/gnss/nlockcontinuity.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/io/doltrak/ndoltrakfile.h"
#include "classlib/io/gpseph/nsubframeeph.h"

namespace kestrova {

// Message 96 as receivers write it: week (uint16) at 2, time of week
// (float64) at 4, then up to 12 entries of 24 bytes from 12.
struct DoltrakObservationLayout {
    static constexpr int kWeek = 2;
    static constexpr int kTime = 4;
    static constexpr int kEntries = 12;
    static constexpr int kEntrySize = 24;
    static constexpr int kMaxEntries = 12;
};

using DoltrakEphemeris_t = NBroadcastEphemeris;
// A message 95 body (128 bytes): PRN, then subframes 1-3 as ten uint32 each.
bool DecodeDoltrakEphemeris(const unsigned char* body, int length, DoltrakEphemeris_t& eph,
                            const NGPSTime& reference = NGPSTime());

bool IsDoltrakObsFile(const NString& name);
bool IsDoltrakOrbitFile(const NString& name);
int GetDoltrakReceiverType(const NString& name);
int GetDoltrakOrbitType(const NString& name);

class NDoltrakReceiver : public NReceiver {
public:
    static constexpr int kTypeCode = 56;
    static constexpr double kCyclesPerMetre = 5.255035468570727;

    // NXReceiver 4 when the file holds no readable observation.
    explicit NDoltrakReceiver(const NString& name);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    NReceiverHeader& GetHeader() override;

private:
    bool Convert(NReceiverEpoch& epoch);

    NDoltrakFile file_;
    NLockContinuity lock_{32};
};

class NDoltrakOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kTypeCode = 57;
    explicit NDoltrakOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;

private:
    void DecodeIonoUtc(const unsigned char* body);

    NDoltrakFile file_;
    // The time of the last observation message read forwards (s of week),
    // which dates the ephemerides after it; below 0 when none.
    double receivedAt_ = -1;
};

NDoltrakReceiver* GetDoltrakReceiver(const NString& name);
NDoltrakOrbitLoader* GetDoltrakOrbitLoader(const NString& name);
// The same for a file the type test already recognised.
NDoltrakReceiver* MakeDoltrakReceiver(const NString& name);
NDoltrakOrbitLoader* MakeDoltrakOrbitLoader(const NString& name);

}  // namespace kestrova
