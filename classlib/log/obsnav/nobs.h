#pragma once
// Base of the decoders of observation (range) logs: one log's observations in
// a table of 144 channel records, the continuity of each channel from the
// previous log, the channel lists per antenna, and the queries with which the
// epoch assembly reads them back.

#include <string>

#include "classlib/log/ntlog.h"

N_DECLARE_EXCEPT(NObsExcept, nExcept);
N_DECLARE_EXCEPT(NObsInUseExcept, NObsExcept);
N_DECLARE_EXCEPT(NObsAntSwitched, NObsExcept);

class NObs : public virtual nTLog {
public:
    static constexpr int kRecords = 144;
    static constexpr int kEndOfChain = 144;

    // Continuity of a channel from the previous log.
    enum TRACKING {
        kContinuous = 0,
        kLockLonger = 1,
        kLockShorter = -1,
        kRestarted = -2,
        kUnknown = -3,
        kNewLongLocked = 2,
    };

    struct ListEntry {
        int channel = 0;
        int prn = 0;
        int frequency = 0;
    };

    // One channel's values in the current log.
    struct OBSDATA {
        int inUse = 0;
        int nextLocked = kEndOfChain;
        NInitialize<nTrStat> trackingStatus;
        NInitialize<int> prn;
        NInitialize<int> glonassFrequency;
        NInitialize<double> pseudorange;
        NInitialize<double> pseudorangeStdDev;
        NInitialize<double> carrierPhase;
        NInitialize<double> carrierPhaseStdDev;
        NInitialize<double> doppler;
        NInitialize<double> cToNo;
        NInitialize<double> lockTime;
        NInitialize<int> tracking;
    };

    // A channel record: the current values and what the continuity test
    // keeps from the previous log.
    struct ARRAY : OBSDATA {
        int previousPrn = 0;
        int previousFrequency = 0;
        double previousLockTime = -1.0;
        double previousCarrierPhase = 0.0;
        double phaseAdjustment = 0.0;
        int counter[2] = {0, 0};

        void ClearValues();
        // Stores the PRN and the seven reals of one observation.
        void SetValues(int prn, double pseudorange, double pseudorangeStdDev, double carrierPhase,
                       double carrierPhaseStdDev, double doppler, double cToNo, double lockTime);
    };

    NObs();
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }

    // Start of a log: keeps what the continuity test needs, frees every record.
    void Reset();
    // Record 2 x channel + frequency of the status, marked in use. Raises
    // NObsInUseExcept when the log already filled that record.
    int AssignChannel(const nTrStat& status);
    // Frees a record again (every value unset).
    void ReleaseChannel(int r);
    // End of a log: continuity classes, locked chain, antenna lists.
    void EndOfLog();

    void SetSignalIndex(int selection) { selection_ = selection; }
    int GetSignalIndex() const { return selection_; }
    // Entries of the selected list (0 when no list is chosen yet).
    int GetSelectedCount() const;

    int GetChannelEntry(int j) const;
    int GetPRN(int j) const;
    double GetPseudorange(int j) const;
    double GetPseudorangeStdDev(int j) const;
    double GetCarrierPhase(int j) const;
    double GetCarrierPhaseStdDev(int j) const;
    double GetDoppler(int j) const;
    double GetCToNo(int j) const;
    double GetLockTime(int j) const;
    int GetTracking(int j) const;
    nTrStat GetTrackingStatus(int j) const;
    OBSDATA GetObsData(int r) const;

    void DescribeChannel(int r, std::string& out) const;
    int FindChannel(int prn, int frequency, int list) const;
    int FindLockedChannel(int prn, int frequency, int antenna, int n) const;
    int CountSatellites(unsigned kind) const;

    ARRAY& Record(int r) { return records_[r]; }
    const ARRAY& Record(int r) const { return records_[r]; }

    int previousFineTime = 0;
    int antennaASeen = 0;
    int antennaBSeen = 0;
    int l2Seen = 0;
    int carrierPhaseSeen = 0;
    int fineTime = 0;
    int validTime = 0;

protected:
    // Field numbers of diagnostics follow the ASCII range log: 9 i + k for
    // value k of observation i of the selected list.
    // PRN pass over the first n entries of the selected list: 0 after
    // reporting a PRN outside 0..138.
    int CheckPrns(nDataMsg& msg, int n);
    // Warnings for values outside the receiver's limits; PRNs from 120 on
    // may be locked up to 65536 s when longSbasLock.
    void CheckLimits(nDataMsg& msg, bool longSbasLock);

    const ARRAY& Entry(int j) const { return records_[GetChannelEntry(j)]; }

private:
    int ClassifyTracking(const ARRAY& a) const;
    void Append(int list, int r);

    ARRAY records_[kRecords];
    ListEntry lists_[4][kRecords];
    int selection_ = 2;
    int antennaChosen_ = 0;
    int count3_ = 0;
    int count0_ = 0;
    int count1_ = 0;
    int lockedHead_ = kEndOfChain;
};
