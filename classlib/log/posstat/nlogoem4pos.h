#pragma once
// OEM4 position logs: BESTPOS, MATCHEDPOS and RTKPOS (one body layout) and
// AVEPOS (position averaging).

#include <string>

#include "classlib/log/oem4hdr/noem4hdr.h"
#include "classlib/log/posstat/nloc.h"

class NPosErrStat : public virtual nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 0; }
    // 0-11 are stored; anything else is reported and leaves the value.
    void Set(nDataMsg& msg, int value, int field);
    void SetFromText(nDataMsg& msg, const char* text, int field);
    int positionErrorStatus = -2;
};

class NPosTypeOem4 : public virtual nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 0; }
    // An unknown number is reported and stored; an unknown keyword is
    // reported and not stored.
    void Set(nDataMsg& msg, unsigned value, int field);
    void SetFromText(nDataMsg& msg, const char* text, int field);
    int set = 0;
    unsigned positionType = 0;
};

class NLogOem4POS : public nGPSLoc, public virtual NOem4Hdr, public NPosErrStat, public NPosTypeOem4 {
public:
    // Body of the receivers' layout; the gapped layout has 4 bytes more.
    static constexpr int kBodyLength = 72;

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    double differentialAge = 0.0;
    double solutionAge = 0.0;
    int satellites = 0;
    int counts[3] = {};
    // With its enclosing double quotes.
    std::string stationIdText;
    // The four bytes after the satellite counts (reserved, extended solution
    // status, two signal masks); the ASCII form writes them in hex.
    uint8_t trailingFlags[4] = {};

private:
    void DecodeBinary(nDataMsg& msg, const unsigned char* raw);
    void DecodeAscii(nDataMsg& msg, const unsigned char* raw, int body);
    void SetCoordinate(double lat, double lon, double height, double und, float stdDev[3]);
    void SetStationId(const std::string& quotedText);
};

class NLogBESTPOS : public NLogOem4POS {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override { return NLogOem4POS::Decode(msg, raw); }
};

class NLogMATCHEDPOS : public NLogOem4POS {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override { return NLogOem4POS::Decode(msg, raw); }
};

class NLogRTKPOS : public NLogOem4POS {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override { return NLogOem4POS::Decode(msg, raw); }
};

class nPosAve : public nGPSLoc {
public:
    enum AveragingStatus { kOff = 0, kInProgress = 1, kComplete = 2 };
    int averagingStatus = kOff;
    int furtherValues[2] = {};
};

class NLogAVEPOS : public nPosAve, public virtual NOem4Hdr {
public:
    static constexpr int kBodyLength = 48;

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

private:
    void SetAveragingStatus(nDataMsg& msg, int value);
};
