#pragma once
// The time-tagged log base and the small status records that many decoders
// share: solution status, position type, RTK status, self-test word and the
// channel tracking-status word.

#include "classlib/log/ndata.h"
#include "classlib/log/ntime.h"

// Base of every decoder whose log carries a GPS time: the time of the current
// and of the first log, and the logging interval with its status.
class nTLog : public virtual nData {
public:
    enum IntervalStatus { kNone = 0, kStarting = 1, kChanged = 2, kSame = 3 };

    int Decode(nDataMsg&, const unsigned char*) override { return 1; }

    // Week counted modulo 1024 (OEM3-style and Zeiss logs). The period is taken
    // from the previous log; for the first log from the reference set with
    // SetWeekReference (a full week elsewhere in the input, or the computation
    // span), else the latest period not after today plus a few weeks.
    void SetTime(int week, double seconds);
    // Full GPS week (OEM4 header).
    void SetTimeFullWeek(int week, double seconds);
    void SetWeekReference(const nTime& reference) { reference_ = reference; }

    int fullWeekSet = 0;
    int timeSet = 0;
    nTime current;
    nTime first;
    double interval = 0.0;
    double minInterval = 31536000.0;
    int intervalCount = 0;
    double lastInterval = -1000.0;
    int intervalStatus = kNone;

private:
    void UpdateInterval(const nTime& t);
    nTime reference_;
};

// Solution status of a position log (0..11).
class nSolnSt : public virtual nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 0; }
    // Reports a value outside 0..11 as an invalid field and keeps the old one.
    int Set(nDataMsg& msg, int value, int field);
    int set = 0;
    int value = -1;
};

class nPositionType {
public:
    void Set(int v);
    int set = 0;
    int value = 0;
};

class nRtkStatus {
public:
    void Set(unsigned status, unsigned positionType);
    int set = 0;
    int rtkState = 0;
    int positionType = 0;
};

// Receiver self-test word of OEM3-style logs, bit by bit.
class nSelfTst {
public:
    static constexpr unsigned kNoWord = 1792;  // bits 8, 9 and 10
    nSelfTst();
    void Set(unsigned word);
    unsigned word = 0;
    int flag[27] = {};
    int counter[3] = {};
};

// Channel tracking-status word in its OEM3 and OEM4 layouts.
class nTrStat {
public:
    void SetOem3(unsigned word);
    void SetOem4(unsigned word);
    // GLONASS carrier frequency of the 5-bit channel value (k, or k + 32 for
    // negative k) for the decoded frequency.
    void SetGlonassChannel(int k5);
    double GetFrequency() const;

    unsigned statusWord = 0;
    int trackingState = 0;
    int channel = 0;
    int flagA = 0, flagB = 0, flagC = 0;
    int correlatorSpacing = 0;
    int systemType = 0;
    int antenna = 0;
    int flagD = 0;
    int frequency = 0;
    int codeType = 0;
    int flagE = 0, flagF = 0, flagG = 0, flagH = 0;
    NInitialize<double> glonassFrequency;
};

// Carrier frequencies, Hz.
constexpr double kGpsL1 = 1575.42e6;
constexpr double kGpsL2 = 1227.6e6;
double GlonassL1(int k);
double GlonassL2(int k);
